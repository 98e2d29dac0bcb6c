/*
 * Supplies the terms of service and the privacy policy in Chinese and English as HTML strings.
 * Each function hands its literal to fill(), which decodes it and puts the web site and feedback
 * page from the current settings in place of the markers. Nothing is cached here, so a call made
 * after the settings change builds its text with the new values.
 */
#include "app/widgets/dialog/legal_texts.h"

#include "core/app_settings.h"

namespace {

// Turns a UTF-8 literal into the finished text. QString::replace changes every occurrence, so a
// link written as <a href="@site@">@site@</a> gets the address both as its target and as its
// visible words. A marker has to be spelled exactly as below, or it stays in the text as it is.
QString fill(const char* html)
{
    QString text = QString::fromUtf8(html);
    text.replace(QStringLiteral("@site@"), AppSettings::current().webSite);
    text.replace(QStringLiteral("@feedback@"), AppSettings::current().feedbackPage);
    return text;
}

} // namespace

QString LegalTexts::termsZh()
{
    // The raw string keeps line breaks and the quotes around attributes without escapes. It ends
    // at the first closing parenthesis followed by a double quote, so that pair must not appear
    // inside the HTML.
    return fill(R"(
<h2>Penmoor 服务条款</h2>
<p>欢迎使用 Penmoor。Penmoor 是一款帮助你写作长篇文字的桌面应用，并与在线写作服务同步你的内容。
请在使用前仔细阅读本条款；<b>开始使用即表示你已阅读并同意本条款的全部内容。</b></p>
<h3>一、服务内容</h3>
<ol>
<li>Penmoor 提供笔记本、故事与页面的编辑、整理、导出与同步功能。</li>
<li>我们会不断改进服务，部分功能可能在不另行通知的情况下调整、增加或下线。</li>
<li>同步功能需要网络连接；离线时你写下的内容保存在本机，并在恢复联网后同步。</li>
</ol>
<h3>二、账号</h3>
<ol>
<li>你需要注册账号才能使用同步功能，注册时应提供真实、准确的信息。</li>
<li>你应妥善保管账号与密码，因你自身保管不善造成的损失由你自行承担。</li>
<li>若发现账号被他人使用，请立即修改密码并通过<a href="@feedback@">反馈页面</a>告诉我们。</li>
</ol>
<h3>三、你的内容</h3>
<ol>
<li><b>你写下的文字、图片及其他内容的权利归你所有。</b></li>
<li>为提供同步与备份，你授权我们在服务所需的范围内存储、传输和处理这些内容。</li>
<li>你应确保上传的内容不侵犯他人的合法权益，也不违反法律法规。</li>
</ol>
<h3>四、使用规范</h3>
<ol>
<li>不得利用本服务从事违法活动，不得干扰或破坏服务的正常运行。</li>
<li>不得以自动化方式大量访问服务，或尝试获取他人的账号与内容。</li>
<li>违反本条款的，我们可以暂停或终止对你提供服务。</li>
</ol>
<h3>五、免责声明</h3>
<ol>
<li>我们尽力保障服务稳定与数据安全，但不能保证服务不会中断或不出现错误。</li>
<li>建议你定期使用导出功能备份重要内容。</li>
<li>因不可抗力或第三方原因造成的损失，我们在法律允许的范围内不承担责任。</li>
</ol>
<h3>六、条款变更</h3>
<p>我们可能适时修改本条款，修改后的条款会在应用或<a href="@site@">网站</a>上公布。
修改后你继续使用服务的，视为接受修改后的条款。</p>
<h3>七、联系我们</h3>
<p>如对本条款有任何疑问，请访问 <a href="@site@">@site@</a> 与我们联系。</p>
)");
}

// A shorter text of its own, not a section by section translation: its four sections stand against
// seven in Chinese. Section 2, for instance, covers account, content and conduct, which are
// sections 2 to 4 there, so carry a change over by subject and not by number.
QString LegalTexts::termsEn()
{
    return fill(R"(
<h2>Penmoor Terms of Service</h2>
<p>Penmoor is a desktop application for writing long texts that keeps your work in step with an
online writing service. <b>By using it you agree to these terms.</b></p>
<h3>1. The service</h3>
<ol>
<li>Penmoor lets you write, organise, export and sync notebooks, stories and pages.</li>
<li>Features may change as the service improves.</li>
<li>Syncing needs a network connection; what you write offline stays on this computer and syncs
later.</li>
</ol>
<h3>2. Your account and your writing</h3>
<ol>
<li>Keep your password to yourself. Tell us through the <a href="@feedback@">feedback page</a> if
someone else uses your account.</li>
<li><b>What you write is yours.</b> You let us store and transmit it only as far as syncing and
backing it up require.</li>
<li>Do not use the service against the law or to harm it or other people.</li>
</ol>
<h3>3. No guarantee</h3>
<p>We work to keep the service running and your data safe, but cannot promise that it never fails.
Export what matters to you from time to time.</p>
<h3>4. Changes and contact</h3>
<p>We may update these terms and will publish the new text on our <a href="@site@">web site</a>.
Questions are welcome at <a href="@site@">@site@</a>.</p>
)");
}

// The text makes statements about how the program behaves, such as where passwords are kept and
// what an error report leaves out. A change to that behaviour needs a matching change here and in
// privacyEn().
QString LegalTexts::privacyZh()
{
    return fill(R"(
<h2>Penmoor 隐私政策</h2>
<p>我们重视你的隐私。本政策说明 Penmoor 会收集哪些信息、如何使用以及你拥有的权利。
<b>我们不会出售你的个人信息，也不会阅读你的写作内容用于广告。</b></p>
<h3>一、我们收集的信息</h3>
<ol>
<li>账号信息：用户名、邮箱及注册平台。</li>
<li>写作内容：你的笔记本、故事、页面及其中的图片，用于在设备之间同步。</li>
<li>偏好设置：字体、主题、编辑器宽度等，会随账号同步。</li>
<li>错误报告：程序出错时的错误信息与调用栈，不包含你的文字内容和密码。</li>
</ol>
<h3>二、信息的使用</h3>
<ol>
<li>提供并改进同步、备份与导出等功能。</li>
<li>排查故障，保障服务安全。</li>
<li>在你同意的情况下，向你发送与服务相关的通知。</li>
</ol>
<h3>三、信息的存储与保护</h3>
<ol>
<li>你的内容保存在本机的数据文件夹中，并通过加密连接传输到服务器。</li>
<li><b>访问令牌与记住的密码保存在操作系统的凭据存储中，从不以明文写入文件或日志。</b></li>
<li>我们采取合理的技术与管理措施防止信息丢失、泄露或被篡改。</li>
</ol>
<h3>四、信息的共享</h3>
<ol>
<li>图片存放在云存储服务中，仅用于在你的页面中显示。</li>
<li>除法律要求外，我们不会向第三方提供你的个人信息。</li>
</ol>
<h3>五、你的权利</h3>
<ol>
<li>你可以随时查看、修改或导出你的内容。</li>
<li>你可以申请注销账号，注销后我们将删除与账号相关的内容。</li>
</ol>
<h3>六、联系我们</h3>
<p>如对本政策有任何疑问，请访问 <a href="@site@">@site@</a> 或通过<a href="@feedback@">反馈页面</a>联系我们。</p>
)");
}

// Numbered apart from the Chinese policy: storage is section 2 here and section 3 there, and
// section 3 here joins the user's choices with the contact links.
QString LegalTexts::privacyEn()
{
    return fill(R"(
<h2>Penmoor Privacy Policy</h2>
<p>This policy says what Penmoor collects and why. <b>We never sell your data, and we never read
your writing for advertising.</b></p>
<h3>1. What we collect</h3>
<ol>
<li>Your account: user name, e-mail address and where you registered.</li>
<li>Your writing and its images, to sync them between your devices.</li>
<li>Your editor preferences, which travel with your account.</li>
<li>Error reports when the program fails, without your texts or passwords.</li>
</ol>
<h3>2. How it is kept</h3>
<p>Your writing lives in the data folder on this computer and travels to the service over
encrypted connections. <b>Sign-in tokens and remembered passwords are kept in your system's
credential store, never in plain files or logs.</b></p>
<h3>3. Your choices</h3>
<p>You can export or change your writing at any time and ask us to delete your account. Questions
are welcome at <a href="@site@">@site@</a> or through the <a href="@feedback@">feedback page</a>.</p>
)");
}
