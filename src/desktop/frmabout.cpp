#include "frmabout.h"

#include "app/pictures.h"
#include "desktoplinks.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QColor kDarkBlue(0, 0, 128);
const QColor kBlue(0, 0, 255);

// Only the WindowText role of a copy of the label's palette changes; the label's other colours
// stay as the style sets them.
QLabel* Text(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

QFont LinkFont(bool underline) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setUnderline(underline);
    return font;
}

} // namespace

FrmAbout::FrmAbout(std::function<void(const QString&)> openSite, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      openSite_(std::move(openSite)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Tandix Audio Recorder"));
    setWindowIcon(ProgramIcon());
    // Closing the window deletes it, so a caller must not use the pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Without autoFillBackground, the white Window colour would not be painted behind the labels.
    setAutoFillBackground(true);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(SvgPixmap(QStringLiteral(":/resources/record.svg"), {48, 48}));
    Label1 = Text(this, "Label1", QStringLiteral("Tandix Audio Recorder - Version 6.0"), kDarkBlue);
    QFont title = Label1->font();
    title.setBold(true);
    Label1->setFont(title);
    Label3 = Text(this, "Label3", MakerSettings::kCopyright, kDarkBlue);
    Label2 = Text(
        this, "Label2",
        QStringLiteral("    Warning: this computer program is protected by copyright law and "
                       "international treaties.  Unauthorized reproduction or distribution of this "
                       "program, or any portion of it, may result in severe civil and criminal "
                       "penalties."),
        kDarkBlue);
    Label2->setWordWrap(true);
    Label4 = Text(this, "Label4", MakerSettings::kSupportAddress, kBlue);
    Label4->setFont(LinkFont(false));
    // Pointers to the three members let one loop create and store every link; index i ties each
    // label to kSites[i], and the loop reads the first three entries of kSites.
    QLabel** links[] = {&Label5, &Label6, &Label7};
    const char* names[] = {"Label5", "Label6", "Label7"};
    for (int i = 0; i < 3; ++i) {
        QLabel* link = Text(this, names[i], MakerSettings::kSites[i].name, kBlue);
        link->setFont(LinkFont(true));
        link->setCursor(ProgramCursor());
        link->setToolTip(QStringLiteral("Click to visit website"));
        // The window watches the link itself, so a click reaches eventFilter below without a
        // QLabel subclass.
        link->installEventFilter(this);
        *links[i] = link;
    }

    auto* heading = new QVBoxLayout;
    heading->addWidget(Label1);
    heading->addWidget(Label3);
    auto* sites = new QVBoxLayout;
    sites->addWidget(Label5);
    sites->addWidget(Label6);
    sites->addWidget(Label7);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label4, 0, Qt::AlignLeft | Qt::AlignBottom);
    bottom->addStretch();
    bottom->addLayout(sites);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Picture1, 0, 0, Qt::AlignTop);
    grid->addLayout(heading, 0, 1);
    grid->addWidget(Label2, 1, 0, 1, 2);
    // Keeps room for the wrapped notice in the middle row.
    grid->setRowMinimumHeight(1, 90);
    grid->addLayout(bottom, 2, 0, 1, 2);
    // SetFixedSize pins the window to its layout's size hint, so the user cannot resize it, and
    // the minimum widths keep the notice from wrapping into a narrow column.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(460);
    Label2->setMinimumWidth(420);
}

bool FrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QLabel* links[] = {Label5, Label6, Label7};
        for (int i = 0; i < 3; ++i) {
            if (watched == links[i]) {
                openSite_(MakerSettings::kSites[i].address);
                // Returning true consumes the release, so the label does not handle it as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
