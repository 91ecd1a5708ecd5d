/*
 * A panel of two combo boxes: the formats, each with its FileFormat as item data, and the levels
 * the shown format offers. shown_ holds the encoding on display. Show sets it without emitting,
 * while user picks update it and emit encodingChosen only when it changes. ShowAsBroadcast blanks
 * the format choice and leaves shown_ as it was.
 */
#include "formatpanel.h"

#include "gui/pictures/named.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

FormatPanel::FormatPanel(QWidget* parent) : QFrame(parent) {
    formatCaption = Named(new QLabel(QStringLiteral("Format"), this), "formatCaption");
    formatBox = Named(new QComboBox(this), "formatBox");
    for (const FileFormatFacts& format : FileFormats())
        formatBox->addItem(format.caption, int(format.format));
    formatBox->setToolTip(
        QStringLiteral("The kind of file a recording is saved as. WAV is uncompressed; FLAC is "
                       "lossless and about half the size; Opus, Ogg Vorbis and MP3 are much "
                       "smaller. The file is written while recording."));
    formatBox->setAccessibleName(QStringLiteral("Format"));
    levelBox = Named(new QComboBox(this), "levelBox");
    levelBox->setToolTip(QStringLiteral(
        "Opus and MP3: the bitrate, higher for music. Ogg Vorbis: the quality, 0 to 10. FLAC: "
        "the compression, which trades encoding time for size and never loses sound."));
    levelBox->setAccessibleName(QStringLiteral("Format setting"));
    // One width for every format's settings: choosing a format moves nothing.
    levelBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A width of 13 characters, the length of "compression 5".
    levelBox->setMinimumContentsLength(QStringLiteral("compression 5").size());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(formatCaption);
    layout->addWidget(formatBox);
    layout->addWidget(levelBox);
    layout->addStretch();

    // A new format starts at its usual setting.
    connect(formatBox, &QComboBox::activated, this, [this](int index) {
        // A new format drops the current level and takes the format's standard encoding. Picking
        // the shown format again changes nothing and emits nothing.
        const Encoding chosen = StandardEncoding(FileFormat(formatBox->itemData(index).toInt()));
        if (chosen.format == shown_.format)
            return;
        Show(chosen);
        emit encodingChosen(chosen);
    });
    connect(levelBox, &QComboBox::activated, this, [this](int index) {
        // The level is the item's int data; a pick equal to shown_ emits nothing.
        const Encoding chosen{shown_.format, levelBox->itemData(index).toInt()};
        if (chosen == shown_)
            return;
        shown_ = chosen;
        emit encodingChosen(chosen);
    });
    Show(shown_);
}

void FormatPanel::ShowAsBroadcast() {
    // At index -1 the placeholder shows in place of a format. The level box then holds one item
    // without data.
    formatBox->setPlaceholderText(QStringLiteral("As broadcast"));
    formatBox->setCurrentIndex(-1);
    levelBox->clear();
    levelBox->addItem(QStringLiteral("the station's own"));
}

void FormatPanel::Show(const Encoding& encoding) {
    shown_ = encoding;
    // A format missing from the box gives findData -1, which leaves the box blank.
    formatBox->setCurrentIndex(formatBox->findData(int(encoding.format)));
    FillLevels(encoding);
}

// A format without settings (WAV) shows what it is, greyed.
void FormatPanel::FillLevels(const Encoding& encoding) {
    const EncodingLevels offered = LevelsOf(encoding.format);
    levelBox->clear();
    // Disabled when the format has no levels; its single "uncompressed" item carries no data.
    levelBox->setEnabled(!offered.levels.isEmpty());
    if (offered.levels.isEmpty()) {
        levelBox->addItem(QStringLiteral("uncompressed"));
        return;
    }
    for (int level : offered.levels)
        levelBox->addItem(offered.text(level), level);
    // A level the format does not offer (from elsewhere than this panel)
    // shows as the nearest one.
    levelBox->setCurrentIndex(levelBox->findData(Checked(encoding).level));
}

QList<QWidget*> FormatPanel::TabStops() const {
    return {formatBox, levelBox};
}
