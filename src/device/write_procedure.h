#pragma once

#include <array>
#include <memory>

#include <wx/mstream.h>

#include "common/internal_errors.h"
#include "config/config_pool.h"
#include "device/device_procedure.h"

// One of the three files a configuration write sends.
struct TransferFile {
    wxString deviceName;                   // final name on the router
    wxString tempName;                     // name it is sent under
    std::unique_ptr<wxInputStream> input;  // over data, rewound at each run
    const char* data = nullptr;            // not owned
    long length = 0;
};

// The write's steps, defined with its step table.
enum class WriteStep : int;

// Writes a configuration to a router: identifies it, checks that the configuration fits, sends
// the three files under temporary names in pieces, verifies each by CRC-16 and only then moves
// them onto their final names, so the router's configuration is replaced only when all three
// new files are stored intact.
class WriteProcedure : public SteppedProcedure<WriteProcedure, WriteStep> {
public:
    static constexpr int kFileCount = 3;

    // The three blocks are the meta-configuration, the router configuration file and the driver
    // execution script; they must outlive the procedure.
    WriteProcedure(RouterPort& port, ConfigurationPool& pool, ProcedureView& view, const char* metaConfig,
                   long metaLength, const char* routerConfig, long routerLength, const char* driverScript,
                   long scriptLength, Clock& clock = systemClock());

    // False when an input stream could not be made ("wd001"): the procedure must not run.
    bool isReady() const { return ready_; }
    // True while files are sent, verified or moved: the window must not close then.
    bool isTransferring() const;
    // Exit is offered before the first file is sent and after the run has ended.
    bool mayExit() const override { return !isTransferring(); }
    long totalBytes() const { return totalBytes_; }

    static wxString internalErrorText(InternalError error);

private:
    static const Row kSteps[];

    void prepareRun() override;
    Step nextFile();
    bool configurationFits();
    ConfigMessage openingPiece();
    ConfigMessage dataPiece();
    ConfigMessage verifyRequest();
    Step nextMove();
    ConfigMessage moveRequest();
    void showTransferProgress(int completedFiles);
    Step onVersion();
    Step onInfo();
    Step onData();
    Step onVerify();
    Step onMove();

    ConfigurationPool& pool_;
    std::array<TransferFile, kFileCount> files_;
    bool ready_ = true;
    long totalBytes_ = 0;
    long bytesSent_ = 0;
    int progressBase_ = 0;
    int fileIndex_ = -1;
    int moveIndex_ = -1;
    wxString deviceVersion_;
    wxString deviceSerial_;
    long deviceChannels_ = 0;
};
