#pragma once

#include <QWidget>

class EmptyDataPlaceHolder;
class QLabel;

// The search's result when nothing was found: the empty-list picture and its
// text on the same card as the hits, so that they stand out from the page
// under the shade; below them the note that some pages' texts were not
// searched, when there is one.
class SearchEmptyResult : public QWidget {
    Q_OBJECT

  public:
    explicit SearchEmptyResult(QWidget* parent = nullptr);

    // Empty: none.
    void setNote(const QString& text);
    QString note() const;
    // The height that shows it whole at this width, the shadow's margins
    // included.
    int fullHeight(int width) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    EmptyDataPlaceHolder* _placeholder;
    QLabel* _note;
};
