#pragma once

#include "core/encoder/encoderjob.h"
#include "core/files/paths.h"
#include "core/recording/qualitypreset.h"
#include "core/recording/recordingcycle.h"
#include "core/settings/settingsrecord.h"
#include "core/streams/streamlist.h"
#include "core/streams/streamstations.h"
#include "platform/commanddevice.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/waveinput.h"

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
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class EncoderWindow;
class AboutBox;
class HelpWindow;

class SavingNotice;
class RecoveryWindow;

// The main window, the owner of the program's state for the whole run: its
// controls hold the current settings, and it shows the recording cycle.
class MainWindow : public QWidget {
    Q_OBJECT

  public:
    explicit MainWindow(Platform platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up: restores the settings, prepares the capture device, starts a
    // scheduled recording, and shows the window.
    void Load();

    // Logout, shutdown or Ctrl+C: the program ends the normal way, with the
    // recording saved; during start-up, as soon as start-up allows.
    void EndRun();
    // True once EndRun was asked for.
    bool runEnded() const { return endRequested_; }

    // The recording operations, as the buttons and the Tools menu run them.
    void Record();
    void Pause();
    void Stop();
    // File > Exit.
    void Exit();
    // One second of recording has passed.
    void ElapsedTimerTick();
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
    const EncoderJob& encoderJob() const { return encoderJob_; }

    // Desktop shortcuts: the Recording Control, Scheduled Tasks, the
    // recordings folder, the update page, help and the About box.
    void OpenRecordingControl();
    void OpenScheduledTasks();
    void OpenRecordingsFolder();
    void OpenUpdatePage();
    void ShowProgramHelp();
    void EncoderHelp();
    void ShowAbout();
    QString GetWinPath();
    HelpWindow* helpWindow() const;
    // The window of recordings an earlier run left unsaved, while it is open.
    RecoveryWindow* recoveryWindow() const;
    AboutBox* aboutBox() const;

    // The level meters: on and off by a press on either bar.
    void StartMeter();
    void StopMeter();
    bool meterOn() const { return meterOn_; }

    // "Start recording when Audio Recorder opens", which the Scheduled Tasks
    // window shows and ticks.
    bool recordOnOpen() const;
    void TickRecordOnOpen();

    // State that other parts of the program read.
    const QString& recordingFolder() const { return recordingFolder_; }
    const QString& startStamp() const { return cycle_.startStamp(); }
    const QString& lastRecordingName() const { return cycle_.lastRecordingName(); }
    bool paused() const { return cycle_.paused(); }
    int elapsedSeconds() const { return cycle_.elapsedSeconds(); }

  signals:
    void recordOnOpenChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The controls. Each has its member's name as its object name, by which
    // tests find it.
    QPushButton* recordButton; // Record
    QPushButton* pauseButton;  // Pause
    QPushButton* stopButton;   // Stop
    QLabel* recordedTimeCaption;
    QLabel* elapsedLabel;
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
    QRadioButton* stereoOption;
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
    QFrame* streamIndicator;
    QLabel* streamStatusLabel; // why the last address could not be played
    QProgressBar* leftMeter;
    QLabel* leftMeterCaption;
    QProgressBar* rightMeter;
    QLabel* rightMeterCaption;
    QComboBox* inputDevices;
    QPushButton* recordingControlButton;
    QLabel* updatePicture;
    QLabel* banner;
    QTimer* elapsedTimer;

    QMenuBar* menuBar;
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
    QMenu* inputMenu; // Recording Input: what the recording and the meters take
    QAction* scheduleMenuTasksAction;
    QAction* programHelpAction;
    QAction* encoderHelpAction;
    QAction* aboutAction;

    void BuildControls();
    void BuildMenus();
    void ConnectHandlers();
    void CenterOnScreen();

    // Settings.
    void SaveSettings();
    void LoadSettings();
    void ApplySettings();
    void UpdateConvertOption();
    static void SetOption(QRadioButton* option, bool selected);

    // MP3 conversion.
    void EncoderCheck();
    void ShowEncoderNotice();
    void ShowEncoderWindow();
    void ConvertAfterRecording(const QString& savedWavPath);
    void ShowConversionResult(const EncoderJob::Result& result);

    // Desktop shortcuts.
    void OpenWebPage(const QString& address);
    void LoadHelpPane(const QString& name, const QString& page, QPoint offset);

    // Internet streams.
    void LoadStreamList();
    void StartStreamOnOpen();
    void StreamListNotSaved();
    void StreamFailed(const QString& address, const QString& reason);

    // The recording input.
    void LoadInputChoice();
    void UseChosenInput();
    std::optional<WaveInput::Device> InputDevice(const QString& source) const;
    void FillInputMenu();
    void ChooseInput(const QString& source);
    int MeterDevice() const;

    // The level meters.
    void ListInputDevices();
    void PrepareMeters();
    void ShowLevels(const QByteArray& buffer);
    void SetBarColour(const QColor& colour);
    void SetMeterLook(const QColor& bar, int value);
    void CloseMeterInput();

    // The recording cycle.
    std::optional<QualityPreset> ChosenPreset() const;
    QString RecordRefusedText(DeviceError answer) const;
    void WarnOfLittleSpace(const std::optional<QualityPreset>& preset);
    void SaveRecording(const QDateTime& stopped, const QString& folder);
    void SetPausedLook(bool paused);
    void EndScheduledRunAtChosenMinutes();
    void DeviceReported(const DeviceEvent& event);

    // Recordings that an earlier run left unsaved.
    void RecoverUnsavedRecordings();
    QString RecoveryFolder() const;

    bool Unattended() const;

    // Handlers that run as commands: held back while Stop saves.
    std::function<void()> Command(std::function<void()> action);
    std::function<void()> CommandOfButton(const QPushButton* button, std::function<void()> action);

    Platform platform_;
    EncoderJob encoderJob_{platform_.programRunner, platform_.folders};
    SavingNotice* savingNotice_;
    QPointer<EncoderWindow> encoderWindow_;
    QPointer<HelpWindow> helpWindow_;
    QPointer<AboutBox> aboutBox_;
    QPointer<RecoveryWindow> recoveryWindow_;
    QPixmap background_;

    SettingsRecord held_; // the main settings file as read at start-up
    QString recordingFolder_;
    RecordingCycle cycle_;
    // The disk filled up: the device stopped, Stop saves and says so.
    std::optional<DeviceEvent> diskFull_;

    // The addresses the address box lists, kept in the settings folder.
    StreamStations stations_{JoinPath(platform_.folders.settings, QLatin1String(kStreamListFile))};
    bool toldStreamListFailure_ = false;
    QString chosenInput_; // the audio server's name for it; empty: the default input
    bool toldInputGone_ = false;
    QList<WaveInput::Device> inputDevices_; // as last asked
    bool meterOn_ = false;

    bool meterInputOpen_ = false;
    QTimer* meterWatchdog_;

    bool startingUp_ = false;
    // Handlers that run during start-up leave one write of the settings file
    // for its end, instead of one each.
    bool settingsChangedDuringStartUp_ = false;
    // The settings file, as read, starts a recording at once: an unattended
    // run, where no message may wait for a click.
    bool recordOnOpenInFile_ = false;
    bool endRequested_ = false;

    QPoint dragOffset_;
    bool dragging_ = false;
};
