#pragma once

#include "app/features/markdown_render/markdown_render.h"

#include <QWidget>

class QLabel;
class QScrollArea;

// The preview of the open page: its title over the rendered text in a box
// 600 wide that reaches from the window's top to its bottom, scrolled as a
// whole.
class MarkdownPreviewDialog : public QWidget {
    Q_OBJECT

  public:
    static constexpr int boxWidth = 600;
    static constexpr int outerMargin = 16;

    MarkdownPreviewDialog(const QString& title, const QString& content,
                          const MarkdownStyleSheet& style, const QString& fontFamily,
                          MarkdownRender::Services services, QWidget* parent = nullptr);

    // Opens the preview as a dialog of the host, its pictures fetched without
    // the service's cookies or hooks.
    static void open(const QString& title, const QString& content, const MarkdownStyleSheet& style,
                     const QString& fontFamily, std::function<bool(const QUrl&)> openLink);

    MarkdownRender* render() const { return _render; }
    QLabel* titleLabel() const { return _title; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void _fillBody();

    QLabel* _title;
    MarkdownRender* _render;
    QScrollArea* _scroll;
};
