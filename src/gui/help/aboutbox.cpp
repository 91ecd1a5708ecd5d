/*
 * Builds the About window: a logo, a bold title and notices in dark blue, a support line, and
 * three underlined site labels that act as links. Each label takes its name from
 * MakerSettings::kSites by index, and the window filters the labels' events itself. A left-button
 * release on a label calls openSite_ with the address at that label's index. Both the default
 * Close button and the Cancel shortcut close the window, which then deletes itself.
 */
#include "aboutbox.h"

#include "core/desktop/makersettings.h"
#include "gui/pictures/pictures.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QColor kDarkBlue(0, 0, 128);
const QColor kBlue(0, 0, 255);

// Changes only WindowText in a copy of the label's own palette, so every other palette role keeps
// its value.
QLabel* Text(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace

AboutBox::AboutBox(std::function<void(const QString&)> openSite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      openSite_(std::move(openSite)) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About Tandix Audio Recorder"));
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    // The white Window colour is painted only because autoFillBackground is switched on below.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(SvgPixmap(QStringLiteral(":/resources/record.svg"), {48, 48}));
    titleLabel =
        Text(this, "titleLabel", QStringLiteral("Tandix Audio Recorder - Version 6.0"), kDarkBlue);
    QFont title = titleLabel->font();
    title.setBold(true);
    titleLabel->setFont(title);
    copyrightLabel = Text(this, "copyrightLabel", MakerSettings::kCopyright, kDarkBlue);
    warningLabel = Text(
        this, "warningLabel",
        QStringLiteral("    Warning: this computer program is protected by copyright law and "
                       "international treaties.  Unauthorized reproduction or distribution of this "
                       "program, or any portion of it, may result in severe civil and criminal "
                       "penalties."),
        kDarkBlue);
    warningLabel->setWordWrap(true);
    supportLabel = Text(this, "supportLabel", MakerSettings::kSupportAddress, kBlue);
    QFont linkFont = font(); // the desktop's own
    linkFont.setUnderline(true);
    // Pointers to the member fields, so the loop can store each label in its own member. Their
    // order must match names and kSites.
    QLabel** links[] = {&firstSiteLink, &secondSiteLink, &thirdSiteLink};
    const char* names[] = {"firstSiteLink", "secondSiteLink", "thirdSiteLink"};
    // The count of 3 here and in eventFilter must match the entries taken from kSites.
    for (int i = 0; i < 3; ++i) {
        QLabel* link = Text(this, names[i], MakerSettings::kSites[i].name, kBlue);
        link->setFont(linkFont);
        link->setCursor(ProgramCursor());
        link->setToolTip(QStringLiteral("Click to visit website"));
        // QLabel has no click signal, so the release reaches eventFilter through this window.
        link->installEventFilter(this);
        *links[i] = link;
    }

    auto* heading = new QVBoxLayout;
    heading->addWidget(titleLabel);
    heading->addWidget(copyrightLabel);
    auto* sites = new QVBoxLayout;
    sites->addWidget(firstSiteLink);
    sites->addWidget(secondSiteLink);
    sites->addWidget(thirdSiteLink);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence::Cancel, this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(supportLabel, 0, Qt::AlignLeft | Qt::AlignBottom);
    bottom->addStretch();
    bottom->addLayout(sites);
    auto* grid = new QGridLayout(this);
    grid->addWidget(logo, 0, 0, Qt::AlignTop);
    grid->addLayout(heading, 0, 1);
    grid->addWidget(warningLabel, 1, 0, 1, 2);
    // Row 1 holds the word-wrapped warning; the minimum height keeps room for its wrapped lines.
    grid->setRowMinimumHeight(1, 90);
    grid->addLayout(bottom, 2, 0, 1, 2);
    grid->addWidget(closeButton, 3, 1, Qt::AlignRight);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);
    warningLabel->setMinimumWidth(420);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release counts as a click; presses and other buttons fall through.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QLabel* links[] = {firstSiteLink, secondSiteLink, thirdSiteLink};
        for (int i = 0; i < 3; ++i) {
            // The label's index picks the address; returning true stops the label from handling
            // the release.
            if (watched == links[i]) {
                openSite_(MakerSettings::kSites[i].address);
                return true;
            }
        }
    }
    // Events of other objects or kinds go to the base filter.
    return QWidget::eventFilter(watched, event);
}
