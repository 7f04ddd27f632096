#pragma once

#include <array>
#include <memory>

#include <wx/mstream.h>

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

// Writes a configuration to a router: identifies it, checks that the configuration fits, sends
// the three files under temporary names in pieces, verifies each by CRC-16 and only then moves
// them onto their final names, so the router's configuration is replaced only when all three
// new files are stored intact.
class WriteProcedure : public DeviceProcedure {
public:
    enum State {
        wsOPEN_PORT = 1,
        wsFAILED = 2,
        wsCOMPLETE = 3,
        wsEXIT = 4,
        wsSEND_VERSION = 5,
        wsWAIT_VERSION = 6,
        wsSEND_INFO = 7,
        wsWAIT_INFO = 8,
        wsNEXT_FILE = 9,
        wsSEND_DATA = 10,
        wsWAIT_DATA = 11,
        wsSEND_VERIFY = 12,
        wsWAIT_VERIFY = 13,
        wsNEXT_MOVE = 14,
        wsWAIT_MOVE = 15,
    };

    static constexpr int kFileCount = 3;

    // Gauge points (of 100) each part of a run earns: the version, the device information, the
    // files' bytes as they go, each file's check (a third each), and each file's move.
    static constexpr int kVersionPoints = 2;
    static constexpr int kInfoPoints = 2;
    static constexpr int kBytesPoints = 75;
    static constexpr int kVerifyPoints = 15;
    static constexpr int kMovePoints = 6;

    // The three blocks are the meta-configuration, the router configuration file and the driver
    // execution script; they must outlive the procedure.
    WriteProcedure(RouterPort& port, ConfigurationPool& pool, ProcedureView& view, const char* metaConfig,
                   long metaLength, const char* routerConfig, long routerLength, const char* driverScript,
                   long scriptLength, Clock& clock = systemClock());

    void setState(int n) override;

    // False when an input stream could not be made ("wd001"): the procedure must not run.
    bool isReady() const { return ready_; }
    // True while files are sent, verified or moved: the window must not close then.
    bool isTransferring() const { return state_ >= wsNEXT_FILE && state_ <= wsWAIT_MOVE; }
    // Exit is offered before the first file is sent and after the run has ended.
    bool mayExit() const override { return !isTransferring(); }
    long totalBytes() const { return totalBytes_; }

    static wxString internalErrorText(const wxString& code);

protected:
    int tick() override;

private:
    int endActions(int n);
    int runConfigurationChecks();
    void sendOpeningPiece();
    void sendDataPiece();
    void showTransferProgress(int completedFiles);
    int onVersion();
    int onInfo();
    int onData();
    int onVerify();
    int onMove();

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
