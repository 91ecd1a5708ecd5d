#pragma once

#include "core/recording/audioformat.h"
#include "core/recording/encoding.h"
#include "core/recording/soundrules.h"
#include "core/recording/stationsource.h"
#include "runrequest.h"

#include <QString>

#include <functional>
#include <optional>

class RecordingSetup;

// Everything one run records with, from the setup and what the request
// changes of it: the same request over the same setup gives the same plan,
// whichever front end asks.
struct RunPlan {
    AudioFormat format;
    Encoding encoding;
    std::optional<SoundActivation> activation;
    SplitRule split;
    // A station recorded as it is broadcast; the input is not recorded then.
    std::optional<StationSource> station;
    QString input; // the audio server's name for it; empty: its default input
    // The chosen input, gone from the audio server: the default records.
    QString inputGone;
    QString folder;          // empty: none chosen, the rescue folder takes it
    bool makeFolder = false; // a folder the request names is made
    std::optional<double> minutes;
    // Nobody may be there: messages also go to stderr, and the run ends once
    // its recording is saved.
    bool unattended = false;
    // Why the run cannot record at all; empty when it can.
    QString refusal;

    bool operator==(const RunPlan&) const = default;
};

// `inputExists` tells whether the audio server has an input of that name.
RunPlan PlanRun(const RecordingSetup& setup, const RunRequest& request,
                const std::function<bool(const QString& input)>& inputExists);

// The audio server's name for what the computer plays: the monitor of the
// default output.
inline const QString kDefaultMonitorSource = QStringLiteral("@DEFAULT_MONITOR@");
