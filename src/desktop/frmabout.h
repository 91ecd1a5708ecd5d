#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The About box: the program's name and version, notices, and links to the
// maker's web sites.
class FrmAbout : public QWidget {
    Q_OBJECT

  public:
    // `openSite` opens a web address.
    explicit FrmAbout(std::function<void(const QString&)> openSite, QWidget* parent = nullptr);

    QLabel* Picture1;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QString&)> openSite_;
};
