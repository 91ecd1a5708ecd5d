#pragma once

#include "core/recording/encoding.h"

#include <QFrame>
#include <QList>

class QComboBox;
class QLabel;

// The main window's choice of file format: the formats and, below them, the
// settings the chosen format offers. It shows what it is given and tells
// what the user picks.
class FormatPanel : public QFrame {
    Q_OBJECT

  public:
    explicit FormatPanel(QWidget* parent = nullptr);

    // Shows `encoding`; nothing is told.
    void Show(const Encoding& encoding);
    // A station recorded as it is broadcast keeps its own format: no format
    // of the list applies.
    void ShowAsBroadcast();
    // Its controls in the order Tab visits them.
    QList<QWidget*> TabStops() const;

  signals:
    // The user picked another format, or another setting of the format.
    void encodingChosen(const Encoding& encoding);

  private:
    void FillLevels(const Encoding& encoding);

    QLabel* formatCaption;
    QComboBox* formatBox;
    QComboBox* levelBox;
    Encoding shown_;
};
