#pragma once

#include <memory>

#include <wx/mstream.h>

#include "config/config_pool.h"
#include "device/device_procedure.h"

// Reads the meta-configuration stored on a router ("\mconfig.mtb"): version, device
// information and file attributes, then the file piece by piece, a CRC-16 check against the
// router's and the parse into the pool.
class ReadProcedure : public DeviceProcedure {
public:
    enum State {
        rsOPEN_PORT = 1,
        rsFAILED = 2,
        rsCOMPLETE = 3,
        // Never entered by this procedure; entered anyway, it ends the run as Exit does.
        rsUNUSED = 4,
        rsEXIT = 5,
        rsSEND_VERSION = 6,
        rsWAIT_VERSION = 7,
        rsSEND_INFO = 8,
        rsWAIT_INFO = 9,
        rsSEND_ATTRIBUTES = 10,
        rsWAIT_ATTRIBUTES = 11,
        rsSEND_FIRST_PIECE = 12,
        rsSEND_NEXT_PIECE = 13,
        rsWAIT_PIECE = 14,
        rsCHECK_DATA = 15,
    };

    static constexpr int kAttributesTimeoutMs = 10000;
    // Gauge points (of 100): each of the version, the device information and the attributes, then
    // the file's bytes as they arrive.
    static constexpr int kStepPoints = 5;
    static constexpr int kFilePoints = 85;
    // A router that keeps sending pieces without data while saying more follow is not reading
    // a file; after this many in a row its answer counts as bad.
    static constexpr int kMaxEmptyPieces = 8;

    ReadProcedure(RouterPort& port, ConfigurationPool& pool, ProcedureView& view, Clock& clock = systemClock());

    void setState(int n) override;

    // Results for the main window once the procedure has ended.
    bool configNotRead() const { return configNotRead_; }
    bool itemsInError() const { return itemsInError_; }
    const wxString& firmwareVersion() const { return firmwareVersion_; }
    const wxString& serialNumber() const { return serialNumber_; }
    long channelCount() const { return channelCount_; }
    int progress() const { return progress_; }

    // The text of the read procedure's internal-error box for a code.
    static wxString internalErrorText(const wxString& code);

protected:
    int tick() override;

private:
    void showInternalError(const wxString& code);
    void showProgress();
    int checkData();
    int onVersion();
    int onInfo();
    int onAttributes();
    int onPiece();
    int badPiece(const wxString& reason);
    bool keepsIdentity(const wxString& key, const wxString& value, DeviceError error, const wxString& logLine);

    ConfigurationPool& pool_;
    unsigned routerCrc_ = 0;
    long configLength_ = 0;
    long bytesReceived_ = 0;
    int emptyPieces_ = 0;
    int progress_ = 0;
    std::unique_ptr<wxMemoryOutputStream> configData_;
    wxString firmwareVersion_;
    wxString serialNumber_;
    long channelCount_ = 0;
    bool configNotRead_ = true;
    bool itemsInError_ = false;
};
