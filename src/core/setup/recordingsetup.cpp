/*
 * Holds every choice for the next recording in memory and writes each change through SettingsFiles
 * to the file that keeps it. Load reads all the files once and passes the main settings through
 * Shown, so that one quality and one of mono and stereo hold; the settings as read are kept apart
 * for WriteBackMainFile. Each Set method copies the current settings, changes the copy and hands
 * it to ChangeMain or ChangeChoices, which write and emit changed only when the copy differs.
 * SetStreamAddress writes even when nothing differs, and WithdrawConvertToMp3 changes memory only.
 */
#include "recordingsetup.h"

#include "core/recording/minutes.h"
#include "core/settings/settingsfiles.h"

QString InputChoice::Notice() const {
    // An empty gone means the chosen input was there or none was chosen, so there is nothing to
    // tell.
    if (gone.isEmpty())
        return {};
    return QStringLiteral("The recording input \"%1\" is not there any more; the default input "
                          "is used instead.")
        .arg(gone);
}

namespace {

// The settings as the window shows them: of several qualities selected, CD,
// then Radio, then Telephone, and CD without one; of "Mono" and "Stereo"
// both selected, "Stereo", and stereo without either; minutes the box does
// not offer are no limit.
MainSettings Shown(MainSettings settings) {
    // Example: radio and telephone both set, cd not: cd is false, radio stays true and telephone
    // becomes false. With none set, cd becomes true.
    const bool cd = settings.cd || (!settings.radio && !settings.telephone);
    const bool radio = !cd && settings.radio;
    settings.telephone = !cd && !radio;
    settings.radio = radio;
    settings.cd = cd;
    settings.stereo = settings.stereo || !settings.mono;
    settings.mono = !settings.stereo;
    if (!MinutesEntries().contains(settings.minutes))
        settings.minutes.clear();
    // An absent check box becomes Unchecked, so a later comparison in ChangeMain sees a definite
    // state.
    for (std::optional<Qt::CheckState>* box :
         {&settings.convertToMp3, &settings.startRecording, &settings.startStream})
        *box = box->value_or(Qt::Unchecked);
    return settings;
}

} // namespace

RecordingSetup::RecordingSetup(QString settingsFolder, QObject* parent)
    : QObject(parent), settingsFolder_(std::move(settingsFolder)) {
    // Before Load, empty settings passed through Shown give CD, stereo, no limit and unticked
    // boxes.
    main_ = Shown({});
}

void RecordingSetup::Load() {
    const SettingsFiles files(settingsFolder_);
    const SettingsFiles::Main stored = files.ReadMain();
    // Cleared first, so a reload that finds the file missing or damaged keeps no earlier clean
    // read, and WriteBackMainFile then writes nothing.
    readMain_.reset();
    if (stored.found && !stored.damaged)
        readMain_ = stored.settings;
    startedWhenOpened_ = stored.settings.startRecording.value_or(Qt::Unchecked) != Qt::Unchecked;
    main_ = Shown(stored.settings);
    choices_ = files.ReadChoices();
    // 16 bits are a kind of mono: with stereo chosen they do not apply.
    choices_.mono16 = choices_.mono16 && main_.mono;
    folder_ = files.ReadFolder();
    input_ = files.ReadInput();
    emit changed();
}

void RecordingSetup::WriteBackMainFile() const {
    // Writes the settings as the file held them, not main_ as Shown changed it.
    if (readMain_)
        SettingsFiles(settingsFolder_).WriteMain(*readMain_);
}

Quality RecordingSetup::quality() const {
    if (main_.telephone)
        return Quality::Telephone;
    return main_.radio ? Quality::Radio : Quality::CD;
}

Channels RecordingSetup::channels() const {
    if (main_.stereo)
        return Channels::Stereo;
    // mono16 counts only without stereo, the same rule Load applies to the choices it reads.
    return choices_.mono16 ? Channels::Mono16 : Channels::Mono;
}

AudioFormat RecordingSetup::format() const {
    return FormatFor(quality(), channels());
}

std::optional<double> RecordingSetup::minutes() const {
    return MinutesFromText(main_.minutes);
}

bool Mp3ConversionOffered(std::optional<Quality> quality, FileFormat format) {
    // An empty quality compares unequal to CD, so nothing is offered while the quality is unknown.
    return quality == Quality::CD && format == FileFormat::Wav;
}

InputChoice
RecordingSetup::InputToRecord(const std::function<bool(const QString&)>& inputExists) const {
    // An empty input is the default and needs no check; a chosen input the server lacks falls back
    // to the default, with its name in gone for Notice.
    if (input_.isEmpty() || inputExists(input_))
        return {input_, {}};
    return {{}, input_};
}

void RecordingSetup::ChangeMain(const MainSettings& settings) {
    // Equal settings are neither written nor signalled.
    if (settings == main_)
        return;
    main_ = settings;
    SettingsFiles(settingsFolder_).WriteMain(main_);
    emit changed();
}

void RecordingSetup::ChangeChoices(const RecordingChoices& choices) {
    if (choices == choices_)
        return;
    choices_ = choices;
    SettingsFiles(settingsFolder_).WriteChoices(choices_);
    emit changed();
}

void RecordingSetup::SetQuality(Quality quality) {
    MainSettings settings = main_;
    settings.telephone = quality == Quality::Telephone;
    settings.radio = quality == Quality::Radio;
    settings.cd = quality == Quality::CD;
    ChangeMain(settings);
}

// "Mono 16-bit" is "Mono" in the main settings file, and 16-bit in the
// recording choices' file.
void RecordingSetup::SetChannels(Channels channels) {
    MainSettings settings = main_;
    // Example: Mono16 gives mono true, stereo false and mono16 true; Stereo clears mono16. Each
    // half goes only to its own file, and only when it changed.
    settings.mono = channels != Channels::Stereo;
    settings.stereo = channels == Channels::Stereo;
    RecordingChoices choices = choices_;
    choices.mono16 = channels == Channels::Mono16;
    ChangeChoices(choices);
    ChangeMain(settings);
}

void RecordingSetup::SetEncoding(const Encoding& encoding) {
    RecordingChoices choices = choices_;
    choices.encoding = Checked(encoding);
    ChangeChoices(choices);
}

void RecordingSetup::SetSoundRules(const std::optional<SoundActivation>& activation,
                                   const SplitRule& split, bool splitStationByTitle) {
    RecordingChoices choices = choices_;
    choices.activation = activation;
    choices.split = split;
    choices.splitStationByTitle = splitStationByTitle;
    ChangeChoices(choices);
}

void RecordingSetup::SetMinutesText(const QString& minutes) {
    MainSettings settings = main_;
    // A text the minutes box does not offer becomes empty, that is no limit, as Shown does on
    // loading.
    settings.minutes = MinutesEntries().contains(minutes) ? minutes : QString();
    ChangeMain(settings);
}

void RecordingSetup::SetConvertToMp3(Qt::CheckState state) {
    MainSettings settings = main_;
    settings.convertToMp3 = state;
    ChangeMain(settings);
}

void RecordingSetup::WithdrawConvertToMp3() {
    if (main_.convertToMp3 == Qt::Unchecked)
        return;
    main_.convertToMp3 = Qt::Unchecked;
    emit changed();
}

void RecordingSetup::SetStartWhenOpened(Qt::CheckState state) {
    MainSettings settings = main_;
    settings.startRecording = state;
    ChangeMain(settings);
}

void RecordingSetup::SetStreamWhenOpened(Qt::CheckState state) {
    MainSettings settings = main_;
    settings.startStream = state;
    ChangeMain(settings);
}

// Picking or deleting an address saves the main settings file, also when
// the address stays the same: it may have been typed since the last save.
void RecordingSetup::SetStreamAddress(const QString& address) {
    const bool differs = address != main_.streamAddress;
    main_.streamAddress = address;
    SettingsFiles(settingsFolder_).WriteMain(main_);
    if (differs)
        emit changed();
}

void RecordingSetup::SetFolder(const QString& folder) {
    if (folder == folder_)
        return;
    folder_ = folder;
    SettingsFiles(settingsFolder_).WriteFolder(folder_);
    emit changed();
}

void RecordingSetup::SetInput(const QString& input) {
    if (input == input_)
        return;
    input_ = input;
    SettingsFiles(settingsFolder_).WriteInput(input_);
    emit changed();
}
