#pragma once

#include "core/encoder/encoderjob.h"
#include "core/files/paths.h"
#include "core/recording/audioformat.h"
#include "core/recording/recorder.h"
#include "core/run/recordingrun.h"
#include "core/settings/settingsfiles.h"
#include "core/setup/recordingsetup.h"
#include "core/streams/streamlist.h"
#include "core/streams/streamstations.h"
#include "gui/scheduledtasks/schedulechoices.h"
#include "platform/dialogs.h"
#include "platform/levelinput.h"
#include "platform/platform.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTimer;
class EncoderWindow;
class FormatPanel;
class SoundRulesWindow;
class LevelMeters;
class AboutBox;
class HelpWindow;

class SavingNotice;
class RecoveryWindow;

// The main window: its controls show the recording setup and change it, and
// it shows the recorder's state; a recording starts through the run.
class MainWindow : public QWidget {
    Q_OBJECT

  public:
    MainWindow(Platform platform, Recorder& recorder, RecordingSetup& setup, RecordingRun& run,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up: shows the setup and the window, over a recording that a
    // scheduled start has begun.
    void Load();

    // Logout, shutdown or Ctrl+C: the program ends the normal way, with the
    // recording saved; during start-up, as soon as start-up allows.
    void EndRun();
    // True once EndRun was asked for.
    bool runEnded() const { return endRequested_; }

    // The recording operations, as the buttons and the Tools menu run them.
    void Record();
    // Records the station in the address box as it is broadcast.
    void RecordStation();
    void Pause(); // and resume
    void Stop();
    // File > Exit.
    void Exit();
    // chooseFolderButton: lets the user choose the folder recordings are saved in.
    void ChooseRecordingFolder();

    // A message to the user. While an unattended run goes on (started with
    // "Start recording when Audio Recorder opens"), nothing waits for a click.
    void ShowMessage(const QString& text, Dialogs::Icon icon = Dialogs::Icon::Information);

    // Internet streams: Go, the Tools menu's two delete commands, and playing
    // an address.
    void Go();
    void DeleteLast();
    void DeleteAll();
    void PlayStream(const QString& address);

    // MP3 conversion through the external encoder.
    bool EncoderPresent() const;
    // The encoder window, loaded hidden when it is not loaded yet.
    EncoderWindow& LoadedEncoderWindow();
    EncoderWindow* encoderWindow() const; // null while the window is not loaded
    // The conversions after recording; the encoder may still be running.
    const EncoderJob& encoderJob() const { return run_.encoderJob(); }

    // Desktop shortcuts: the recording mixer, Scheduled Tasks, the
    // recordings folder, the update page, help and the About box.
    void OpenRecordingControl();
    // Asks for the Scheduled Tasks window (scheduledTasksRequested).
    void OpenScheduledTasks();
    void OpenRecordingsFolder();
    void OpenUpdatePage();
    void ShowProgramHelp();
    void EncoderHelp();
    void ShowAbout();
    HelpWindow* helpWindow() const;
    // The window of recordings an earlier run left unsaved, while it is open.
    RecoveryWindow* recoveryWindow() const;
    AboutBox* aboutBox() const;

    // The level meters of the input while no recording runs: on and off by
    // a press on the meters. A recording always shows its own levels, and
    // takes the input's back to them when it is over.
    void StartMeter();
    void StopMeter();
    bool meterOn() const { return meterOn_; }

    // What a scheduled recording may record, and where, as this window knows
    // them: its inputs, the remembered stations, the recording folder.
    ScheduleChoices ScheduleChoicesOffered();

    const QString& recordingFolder() const { return recorder_.folder(); }

  signals:
    // The Scheduled Tasks button or menu item was used: whoever keeps that
    // window shows it.
    void scheduledTasksRequested();
    // File > Recordings: whoever keeps the recordings window shows it.
    void recordingsRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The controls. Each has its member's name as its object name, by which
    // tests find it.
    QPushButton* recordButton; // Record
    QPushButton* pauseButton;  // Pause
    QPushButton* stopButton;   // Stop
    QLabel* recordedTimeCaption;
    QLabel* elapsedLabel;
    QLabel* remainingLabel; // with a limit: the time left
    // What is happening and what just happened; links show a saved file.
    QLabel* statusLine;
    QLabel* minutesCaption;
    QComboBox* minutesBox;
    QLabel* qualityCaption;
    QFrame* qualityPanel;
    QRadioButton* telephoneOption;
    QRadioButton* radioOption;
    QRadioButton* cdOption;
    QCheckBox* convertToMp3Box;
    QFrame* channelsPanel;
    QLabel* channelsCaption;
    QRadioButton* monoOption;
    QRadioButton* mono16Option;
    QRadioButton* stereoOption;
    FormatPanel* formatPanel;
    QLabel* folderCaption;
    QLineEdit* folderEdit;
    QPushButton* chooseFolderButton;
    QPushButton* openFolderButton;
    QLabel* scheduledCaption;
    QPushButton* scheduledTasksButton;
    QLabel* scheduleCaption;
    QCheckBox* recordOnOpenBox;
    QLabel* recordOnOpenCaption;
    QCheckBox* streamOnOpenBox;
    QLabel* streamOnOpenCaption;
    QLabel* addressCaption;
    QComboBox* addressBox;
    QPushButton* goButton;
    QPushButton* recordStationButton;
    QFrame* streamIndicator;
    QLabel* streamStatusLabel; // connecting, playing, or why it could not play
    LevelMeters* levelMeters;
    QPushButton* recordingControlButton;
    QLabel* updatePicture;
    QLabel* banner;

    QMenuBar* menuBar;
    QAction* recordingsAction;
    QAction* exitAction;
    QAction* encoderWindowAction;
    QAction* mp3MenuHelpAction;
    QAction* toolsMenuTasksAction;
    QAction* deleteLastAddressAction;
    QAction* deleteAllAddressesAction;
    QAction* recordingControlAction;
    QAction* recordAction;
    QAction* pauseAction;
    QAction* stopAction;
    QAction* recordStationAction;
    QMenu* inputMenu; // Recording Input: what the recording and the meters take
    QAction* soundRulesAction;
    QAction* scheduleMenuTasksAction;
    QAction* programHelpAction;
    QAction* encoderHelpAction;
    QAction* aboutAction;

    void BuildControls();
    void LayOutControls();
    void BuildMenus();
    void ConnectHandlers();
    void SetTabOrder();
    void NameForScreenReaders();

    // The setup: the controls show it, and the user's changes go to it.
    void ConnectSetup();
    void ShowSetup();
    void ShowQualityAndChannels();
    void UpdateConvertOption();
    void SaveStreamAddress();
    void OpenSoundRules();

    // MP3 conversion.
    void EncoderCheck();
    void ShowEncoderNotice();
    void ShowEncoderWindow();
    void ShowConversionResult(const EncoderJob::Result& result);

    // Desktop shortcuts.
    void OpenWebPage(const QString& address);
    void LoadHelpPane(const QString& name, const QString& page, QPoint offset);

    // Internet streams.
    void LoadStreamList();
    void StartStreamOnOpen();
    void StreamListNotSaved();
    void StreamFailed(const QString& address, const QString& reason);
    void StreamPlaying(const QString& address);
    void StreamConnecting(const QString& candidate, int entry, int entries);
    void ShowStreamStatus(const QString& text, bool failure);

    // The recording input.
    void LoadInputChoice();
    void TellInputGone(const QString& text);
    std::optional<LevelInput::Device> InputDevice(const QString& source) const;
    void FillInputMenu();
    void ChooseInput(const QString& source);
    int MeterDevice() const;

    // The level meters.
    void ListInputDevices();
    void ConnectMeters();
    void ConnectStationRecording();
    // Record and Record this Station: what both take from the window.
    void StartRecording(const QString& station);
    // Whether the meters show the level of the station being recorded: only
    // while it also plays, the one place where it is decoded.
    bool StationHeard() const;
    void PrepareMeters();
    bool OpenMeterInput();
    void CloseMeterInput();
    void MetersFollowRecorder(RecorderState state);
    void ShowInputLevels(const AudioLevels& levels);
    void ShowLevels(const AudioLevels& levels);
    void InputFailed();

    // The recording.
    void ConnectRecorder();
    void ShowRecorderState(RecorderState state);
    void ShowTimes(int seconds);
    void ShowRecorderMessage(const QString& text, MessageSeverity severity);
    // `link`: a file the line names, shown in its folder when clicked.
    void ShowStatus(const QString& text, bool failure = false, const QString& link = {});
    QString InputDescription() const;
    void EndAfterSave();

    // Recordings that an earlier run left unsaved.
    void RecoverUnsavedRecordings();

    Platform platform_;
    SavingNotice* savingNotice_;
    QPointer<EncoderWindow> encoderWindow_;
    QPointer<HelpWindow> helpWindow_;
    QPointer<AboutBox> aboutBox_;
    QPointer<RecoveryWindow> recoveryWindow_;
    QPointer<SoundRulesWindow> soundRulesWindow_;
    QPixmap background_;
    // Tall enough to show every setting without scrolling; 0 before start-up.
    int roomyHeight_ = 0;

    Recorder& recorder_;
    RecordingSetup& setup_;
    RecordingRun& run_;

    // The addresses the address box lists, kept in the settings folder.
    StreamStations stations_{SettingsFiles(platform_.folders.settings).StreamListPath()};
    bool toldStreamListFailure_ = false;
    bool toldInputGone_ = false;
    QList<LevelInput::Device> inputDevices_; // as last asked
    QString playingStream_;                  // the address the stream player plays, if any
    bool meterOn_ = false;                   // the input's meters, when no recording runs

    bool meterInputOpen_ = false;
    QTimer* meterQuiet_; // levels stopped coming

    bool startingUp_ = false;
    bool endRequested_ = false;
    // Closed while the recording was saved: closes once it is.
    bool closeAfterSave_ = false;
    // The address Go or the list started, remembered once it plays.
    QString addressToRemember_;
    // The recording reached its limit: the save says so.
    bool stoppedAtLimit_ = false;
    QString statusFile_; // the file the status line names, shown when clicked
    // The status line's length: about what the window shows at its width.
    static constexpr int kStatusCharacters = 110;
    // An address inside a message.
    static constexpr int kAddressCharacters = 80;
};
