#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/mstream.h>

#include "common/internal_errors.h"
#include "config/config_pool.h"
#include "device/device_procedure.h"

// The read's steps, defined with its step table.
enum class ReadStep : int;

// Reads the meta-configuration stored on a router ("\mconfig.mtb"): version, device
// information and file attributes, then the file piece by piece, a CRC-16 check against the
// router's and the parse into the pool.
class ReadProcedure : public SteppedProcedure<ReadProcedure, ReadStep> {
public:
    // The file attributes (I) are the one request given longer than the others.
    static constexpr int kAttributesTimeoutMs = 10000;

    ReadProcedure(RouterPort& port, ConfigurationPool& pool, ProcedureView& view, Clock& clock = systemClock());

    // Results for the main window once the procedure has ended.
    bool configNotRead() const { return configNotRead_; }
    bool itemsInError() const { return itemsInError_; }
    const wxString& firmwareVersion() const { return firmwareVersion_; }
    const wxString& serialNumber() const { return serialNumber_; }
    long channelCount() const { return channelCount_; }
    int progress() const { return progress_; }

    // A file fetched after the meta-configuration, as the router holds it.
    struct HeldFile {
        wxString deviceName;
        bool missing = false;
        std::string bytes;
    };

    // Before start(): fetch these files too, each after the meta-configuration, the meta-
    // configuration's own bytes kept as well (heldFiles() has it first). A file the router does
    // not have is then recorded as missing and the run goes on, the meta-configuration's too.
    void fetchAlso(const std::vector<wxString>& deviceNames);
    // Once a completed run has ended: every file fetched, the meta-configuration first.
    const std::vector<HeldFile>& heldFiles() const { return heldFiles_; }

    // The text of the read procedure's internal-error box for a code.
    static wxString internalErrorText(InternalError error);

private:
    static const Row kSteps[];

    void prepareRun() override;
    void showInternalError(InternalError error);
    void showProgress();
    ConfigMessage attributesRequest();
    ConfigMessage firstPieceRequest();
    ConfigMessage nextPieceRequest();
    Step onVersion();
    Step onInfo();
    Step onAttributes();
    Step onPiece();
    Step badPiece(const wxString& reason);
    Step checkData();
    Step nextHeldFile();
    bool fetchesMore() const { return !heldFiles_.empty(); }
    const wxString& fetchedName() const;
    bool keepsIdentity(const wxString& key, const wxString& value, DeviceError error, const wxString& logLine);

    ConfigurationPool& pool_;
    unsigned routerCrc_ = 0;
    long configLength_ = 0;
    long bytesReceived_ = 0;
    int emptyPieces_ = 0;
    int progress_ = 0;
    std::unique_ptr<wxMemoryOutputStream> configData_;
    // With fetchAlso: every file of the run, and the one being fetched.
    std::vector<HeldFile> heldFiles_;
    size_t fileIndex_ = 0;
    wxString firmwareVersion_;
    wxString serialNumber_;
    long channelCount_ = 0;
    bool configNotRead_ = true;
    bool itemsInError_ = false;
};
