#pragma once

#include <memory>
#include <string>

#include "device/device_procedure.h"
#include "device/firmware_package.h"

// What the firmware update shows besides the common progress: the package's description and
// name. enableRetry() stands for the "&Write" button.
class FirmwareView : public ProcedureView {
public:
    virtual void setDescription(const wxString& text) = 0;
    virtual void setPackageName(const wxString& name) = 0;
};

// The firmware update's steps, defined with its step table.
enum class FirmwareStep : int;

// Loads new firmware into a router from a package: checks the package and reads its manifest,
// waits for Write and a confirmation, identifies the router and checks its platform version
// against the package's range, then carries out the manifest line by line: folders created,
// files sent in pieces under a temporary name, verified by CRC-16 and moved onto their path,
// deletions done. start() loads the package; a run begins with write().
class FirmwareProcedure : public SteppedProcedure<FirmwareProcedure, FirmwareStep> {
public:
    // Every file element goes to the router under this name before its move.
    static const wxString kDeviceTempName;

    // The package is named by its path's bytes.
    FirmwareProcedure(RouterPort& port, FirmwareView& view, const std::string& packagePath,
                      Clock& clock = systemClock());

    // The Write button: the update from its confirmation (again after a failure), or loading
    // again when the package is not loaded.
    void write();
    // The package is loaded and the update waits for Write (the confirmation declined, or not
    // asked yet).
    bool awaitsWrite() const;
    // The window may close through its frame only when no update runs.
    bool canClose() const { return awaitsWrite() || result() != Result::none; }
    // From the confirmation to the end of the run the router is being written: no Exit, no Write.
    bool mayExit() const override { return !isRunning(); }
    bool mayWrite() const { return packageLoaded_ && !isRunning(); }

    bool isPackageLoaded() const { return packageLoaded_; }
    const FirmwarePackage& package() const { return package_; }
    const std::string& packagePath() const { return packagePath_; }
    const wxString& elementPath() const { return elementPath_; }
    long long bytesSent() const { return bytesSent_; }
    int progressBase() const { return progressBase_; }

private:
    static const Row kSteps[];

    void offerRetry(Result result) override;
    Step load();
    Step ready();
    Step confirm();
    Step nextElement();
    ConfigMessage makeDirectoryRequest();
    ConfigMessage deleteRequest();
    ConfigMessage openingPiece();
    ConfigMessage dataPiece();
    ConfigMessage verifyRequest();
    ConfigMessage moveRequest();
    void showOutcome(const PackageOutcome& outcome);
    void showInternalError(InternalError error);
    void showTransferProgress();
    bool localCrc(unsigned& crc) const;
    Step onInfo();
    Step onMkdir();
    Step onDelete();
    Step onData();
    Step onVerify();
    Step onMove();

    FirmwareView& firmwareView_;
    std::string packagePath_;
    FirmwarePackage package_;
    bool packageLoaded_ = false;
    wxString elementPath_;
    std::unique_ptr<ArchiveMember> elementMember_;
    long long bytesSent_ = 0;
    int progressBase_ = 0;
};
