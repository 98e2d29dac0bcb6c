#pragma once

#include <QWidget>

// A small accent disc with a white ring turning in it, centred in its space.
class LoadingIndicator : public QWidget {
    Q_OBJECT

  public:
    explicit LoadingIndicator(QWidget* parent = nullptr);
};

// The note that a list is empty: a picture and the text "emptyData", faded in.
class EmptyDataPlaceHolder : public QWidget {
    Q_OBJECT

  public:
    explicit EmptyDataPlaceHolder(QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    class QLabel* _text;
    bool _faded = false;
};
