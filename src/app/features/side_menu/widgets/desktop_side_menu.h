#pragma once

#include <QWidget>

#include <functional>

class HoverIconButton;
class QLabel;
class QVBoxLayout;

// The side menu: the logo and product name, the navigation entry "writing",
// and below a divider the content of the current location (the page tree on
// the writing screen, nothing elsewhere).
class DesktopSideMenu : public QWidget {
    Q_OBJECT
  public:
    static constexpr int width = 280;
    using ContentBuilder = std::function<QWidget*()>;

    explicit DesktopSideMenu(QWidget* parent = nullptr);

    // What the writing location shows below the navigation; the workspace
    // sets it once at start. Without one the area stays empty.
    static void setWritingContent(ContentBuilder builder);

    QWidget* content() const { return _content; }
    bool isWritingSelected() const { return _writingSelected; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    class Entry;
    void render(const QString& location);
    void retranslate();

    Entry* _writing;
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
    HoverIconButton* _toggle = nullptr;
    QString _shownLocation;
    bool _writingSelected = false;
};
