#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The About box: the program's name and version, notices, and links to the
// maker's web sites.
class AboutBox : public QWidget {
    Q_OBJECT

  public:
    // `openSite` opens a web address.
    explicit AboutBox(std::function<void(const QString&)> openSite, QWidget* parent = nullptr);

    QLabel* logo;
    QLabel* titleLabel;
    QLabel* copyrightLabel;
    QLabel* warningLabel;
    QLabel* supportLabel;
    QLabel* firstSiteLink;
    QLabel* secondSiteLink;
    QLabel* thirdSiteLink;
    QPushButton* closeButton; // as Escape does

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QString&)> openSite_;
};
