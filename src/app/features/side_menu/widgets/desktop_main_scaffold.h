#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class DesktopSideMenu;
class ShadowCard;
class WindowTitleBar;

// The frame of every screen: the sliding side menu beside the main area,
// which holds the title bar over the screen's body. It also draws the window
// background: the writer's imported picture, or the animated gradient with
// waves behind the sign-in and first-sync screens.
class DesktopMainScaffold : public QWidget {
    Q_OBJECT
  public:
    // The title row's elements, made for this scaffold's side-menu animation.
    using TitleBarActions = std::function<QList<QWidget*>(QVariantAnimation* sideMenuController)>;

    struct Options {
        QWidget* body = nullptr;
        bool showSideMenu = false;
        TitleBarActions titleBarActions;
        bool animatedBackground = false;
    };

    explicit DesktopMainScaffold(const Options& options, QWidget* parent = nullptr);

    // The screen's content below the title bar; the scaffold takes it over
    // and deletes the one before.
    void setBody(QWidget* body);
    QWidget* body() const { return _body; }
    DesktopSideMenu* sideMenu() const { return _sideMenu; }
    WindowTitleBar* titleBar() const { return _titleBar; }
    QVariantAnimation* sideMenuController() { return &_slide; }
    // The shown part of the side menu, 0 (hidden) to 1 (shown).
    qreal sideMenuValue() const { return _value; }
    bool hasBackgroundPicture() const { return !_picture.isNull(); }
    QSize backgroundPictureSize() const { return _picture.size(); }

    // The title row of the screens on the animated background (sign-in,
    // first sync): the macOS caption dots on macOS, elsewhere one drag area.
    static TitleBarActions backgroundScreenActions();
    // Fills `screen` with a scaffold on the animated background whose body
    // centres a card at most 400 wide; the card's face takes the content.
    // The body and the card are named `name` + "Body" and + "Card".
    static ShadowCard* cardScreen(QWidget* screen, const QString& name);

    // The imported background picture's path, "" when the profile asks for
    // none or the file is missing.
    static QString backgroundPicturePath();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void loadBackgroundPicture();
    class MainArea;
    void applySlide(qreal value);

    DesktopSideMenu* _sideMenu;
    QWidget* _menuClip;
    MainArea* _main;
    WindowTitleBar* _titleBar = nullptr;
    QPointer<QWidget> _body;
    QPixmap _picture;
    QVariantAnimation _slide;
    qreal _value = 0;
};
