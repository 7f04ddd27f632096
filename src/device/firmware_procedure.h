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

// Loads new firmware into a router from a package: checks the package and reads its manifest,
// waits for Write and a confirmation, identifies the router and checks its platform version
// against the package's range, then carries out the manifest line by line: folders created,
// files sent in pieces under a temporary name, verified by CRC-16 and moved onto their path,
// deletions done.
class FirmwareProcedure : public DeviceProcedure {
public:
    enum State {
        fsLOAD = 1,
        fsREADY = 2,
        fsCONFIRM = 3,
        fsOPEN_PORT = 4,
        fsSEND_INFO = 5,
        fsWAIT_INFO = 6,
        fsNEXT_ELEMENT = 7,
        fsSEND_MKDIR = 8,
        fsWAIT_MKDIR = 9,
        fsSEND_DELETE = 10,
        fsWAIT_DELETE = 11,
        fsSEND_FILE = 12,
        fsSEND_DATA = 13,
        fsWAIT_DATA = 14,
        fsSEND_VERIFY = 15,
        fsWAIT_VERIFY = 16,
        fsSEND_MOVE = 17,
        fsWAIT_MOVE = 18,
        fsCOMPLETE = 19,
        fsFAILED = 20,
        fsEXIT = 21,
    };

    // Gauge points (of 100): the device information, the files' bytes as they go, and the share
    // of each folder created or file moved (this divided by the number of files).
    static constexpr int kInfoPoints = 2;
    static constexpr int kBytesPoints = 75;
    static constexpr int kElementPoints = 23;
    // Every file element goes to the router under this name before its move.
    static const wxString kDeviceTempName;

    // The package is named by its path's bytes.
    FirmwareProcedure(RouterPort& port, FirmwareView& view, const std::string& packagePath,
                      Clock& clock = systemClock());

    void setState(int n) override;

    // The Write button: the update from its confirmation, or loading again when the package is
    // not loaded.
    void onWriteButton();
    void onExit();
    // The window may close through its frame only when no update runs.
    bool canClose() const;
    // From the confirmation to the end of the run the router is being written: no Exit, no Write.
    bool isUpdating() const { return state_ >= fsOPEN_PORT && state_ <= fsWAIT_MOVE; }
    bool mayExit() const override { return !isUpdating(); }
    bool mayWrite() const { return packageLoaded_ && !isUpdating(); }

    bool isPackageLoaded() const { return packageLoaded_; }
    const FirmwarePackage& package() const { return package_; }
    const std::string& packagePath() const { return packagePath_; }
    const wxString& elementPath() const { return elementPath_; }
    long long bytesSent() const { return bytesSent_; }
    int progressBase() const { return progressBase_; }

protected:
    int tick() override;

private:
    int load();
    int confirm();
    int nextElement();
    void endActions();
    void showOutcome(const PackageOutcome& outcome);
    void showInternalError(InternalError error);
    void showTransferProgress();
    int transferFailure(DeviceError error, const wxString& logLine);
    void sendDataPiece();
    bool localCrc(unsigned& crc) const;
    int onInfo();
    int onMkdir();
    int onDelete();
    int onData();
    int onVerify();
    int onMove();

    FirmwareView& firmwareView_;
    std::string packagePath_;
    FirmwarePackage package_;
    bool packageLoaded_ = false;
    wxString elementPath_;
    std::unique_ptr<ArchiveMember> elementMember_;
    long long bytesSent_ = 0;
    int progressBase_ = 0;
};
