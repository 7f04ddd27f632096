// SystemSerialPort on Windows: a COM port through the communications functions of Win32, opened
// for overlapped use so that a thread of the port's own can wait for received bytes while the
// event loop's thread reads and writes.

#include <algorithm>
#include <string>
#include <thread>

#include <windows.h>

#include "link/input_notice.h"
#include "link/system_serial_line.h"
#include "link/windows_ports.h"

namespace {

// The errors of a port whose adapter was unplugged, whose driver gave up on it, or whose other end
// closed (a port that a program provides): the run ends at once, as on a line that hung up.
bool isRemovalError(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_BROKEN_PIPE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_IO_DEVICE:
    case ERROR_NOT_READY:
    case ERROR_OPERATION_ABORTED:
        return true;
    default:
        return false;
    }
}

IoResult transferError(DWORD error)
{
    return isRemovalError(error) ? IoResult::gone : IoResult::ioError;
}

// The event and record of one overlapped operation at a time.
class Overlapped {
public:
    Overlapped() { record.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Overlapped() { CloseHandle(record.hEvent); }
    Overlapped(const Overlapped&) = delete;
    Overlapped& operator=(const Overlapped&) = delete;

    OVERLAPPED record{};
};

class ComPort : public SystemSerialLine {
public:
    ComPort() : stopWatch_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~ComPort() override
    {
        close();
        CloseHandle(stopWatch_);
    }

    IoResult open(const wxString& deviceName, const SerialSettings& settings) override;
    bool isOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }
    int read(char* buffer, std::size_t count) override;
    int write(const char* buffer, std::size_t count) override;
    IoResult close() override;
    IoFailure lastFailure() const override { return failure_; }
    bool watchInput(std::function<void()> onInput) override;
    void unwatchInput() override { notice_.unwatch(); }
    void setWriteTimeout(int milliseconds) override { writeTimeoutMs_ = milliseconds; }
    std::intptr_t nativeHandle() const override
    {
        return isOpen() ? reinterpret_cast<std::intptr_t>(handle_) : -1;
    }

private:
    IoResult fail(IoResult result, DWORD osError)
    {
        failure_ = IoFailure{result, static_cast<int>(osError)};
        return result;
    }
    bool applySettings(const SerialSettings& settings);
    void watch();

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    IoFailure failure_;
    int baudRate_ = 115200;
    int writeTimeoutMs_ = SystemSerialPort::kDefaultWriteTimeoutMs;
    Overlapped reading_;
    Overlapped writing_;
    // While the port is open and has been watched: a thread that waits for the driver's news of
    // received bytes and posts it to the event loop. It runs until close(); unwatched, its news
    // reaches no one.
    InputNotice notice_;
    std::thread watcher_;
    HANDLE stopWatch_;
};

IoResult ComPort::open(const wxString& deviceName, const SerialSettings& settings)
{
    if (isOpen())
        close();
    failure_ = IoFailure();
    if (deviceName.empty())
        return fail(IoResult::badName, 0);

    // A file, a folder or a pipe is no port, whatever it holds: it is not opened at all.
    const std::wstring path = windowsport::devicePath(deviceName);
    const windowsport::NameKind kind = windowsport::nameKind(path);
    if (kind == windowsport::NameKind::directory)
        return fail(IoResult::notSerial, ERROR_DIRECTORY);
    if (kind == windowsport::NameKind::regularFile || kind == windowsport::NameKind::pipe)
        return fail(IoResult::notSerial, ERROR_NOT_SUPPORTED);

    // No sharing: while this program has the port, another that opens it is refused.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
        return fail(held ? IoResult::busy : IoResult::openFailed, error);
    }
    // Only a communications device is kept: a pipe, a printer or the null device has no line.
    DCB line{};
    line.DCBlength = sizeof line;
    if (GetFileType(handle) != FILE_TYPE_CHAR || !GetCommState(handle, &line)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return fail(IoResult::notSerial, error != ERROR_SUCCESS ? error : ERROR_NOT_SUPPORTED);
    }
    handle_ = handle;
    if (!applySettings(settings)) {
        const DWORD error = GetLastError();
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return fail(IoResult::badSettings, error);
    }
    // DTR and RTS on (the settings enable both too); bytes left by an earlier user go.
    EscapeCommFunction(handle_, SETDTR);
    EscapeCommFunction(handle_, SETRTS);
    PurgeComm(handle_, PURGE_RXCLEAR | PURGE_RXABORT);
    baudRate_ = settings.baudRate;
    return IoResult::ok;
}

bool ComPort::applySettings(const SerialSettings& settings)
{
    if (settings.baudRate <= 0 || settings.wordLength < 5 || settings.wordLength > 8 ||
        (settings.stopBits != 1 && settings.stopBits != 2)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    DCB line{};
    line.DCBlength = sizeof line;
    if (!GetCommState(handle_, &line))
        return false;
    line.BaudRate = static_cast<DWORD>(settings.baudRate);
    line.ByteSize = static_cast<BYTE>(settings.wordLength);
    line.Parity = settings.parity == SerialParity::odd    ? ODDPARITY
                  : settings.parity == SerialParity::even ? EVENPARITY
                                                          : NOPARITY;
    line.fParity = settings.parity != SerialParity::none;
    line.StopBits = settings.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    line.fBinary = TRUE;
    line.fOutxCtsFlow = settings.rtsCts;
    line.fRtsControl = settings.rtsCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    line.fOutxDsrFlow = FALSE;
    line.fDsrSensitivity = FALSE;
    line.fDtrControl = DTR_CONTROL_ENABLE;
    line.fOutX = settings.xonXoff;
    line.fInX = settings.xonXoff;
    line.fTXContinueOnXoff = TRUE;
    line.fErrorChar = FALSE;
    line.fNull = FALSE;
    line.fAbortOnError = FALSE;
    if (!SetCommState(handle_, &line))
        return false;
    // Reads return at once with what has arrived. The driver bounds each write as well, a
    // millisecond a byte (more than the line needs) beyond the deadline, besides write()'s own wait.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutMultiplier = 1;
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(writeTimeoutMs_);
    return SetCommTimeouts(handle_, &timeouts) != 0;
}

int ComPort::read(char* buffer, std::size_t count)
{
    if (!isOpen())
        return ioCode(fail(IoResult::notOpen, 0));
    if (count == 0)
        return 0;
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count, 1 << 20));
    if (!ReadFile(handle_, buffer, wanted, &got, &reading_.record)) {
        DWORD error = GetLastError();
        // The timeouts end the read at once; the wait only collects its result.
        if (error != ERROR_IO_PENDING || !GetOverlappedResult(handle_, &reading_.record, &got, TRUE)) {
            error = GetLastError();
            return ioCode(fail(transferError(error), error));
        }
    }
    return static_cast<int>(got);
}

int ComPort::write(const char* buffer, std::size_t count)
{
    if (!isOpen())
        return ioCode(fail(IoResult::notOpen, 0));
    if (count == 0)
        return 0;
    DWORD sent = 0;
    bool calledOff = false;
    if (!WriteFile(handle_, buffer, static_cast<DWORD>(count), &sent, &writing_.record)) {
        DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING)
            return ioCode(fail(transferError(error), error));
        const DWORD waitMs = static_cast<DWORD>(writeTimeoutMs_ + lineTimeMs(count, baudRate_));
        if (WaitForSingleObject(writing_.record.hEvent, waitMs) != WAIT_OBJECT_0) {
            // A peer that takes nothing: the write is called off, and what went is counted.
            CancelIoEx(handle_, &writing_.record);
            calledOff = true;
        }
        if (!GetOverlappedResult(handle_, &writing_.record, &sent, TRUE)) {
            error = GetLastError();
            if (!calledOff || error != ERROR_OPERATION_ABORTED) {
                const IoResult result = fail(transferError(error), error);
                return sent > 0 ? static_cast<int>(sent) : ioCode(result);
            }
        }
    }
    if (sent < count) {
        fail(IoResult::timeout, 0);
        return sent > 0 ? static_cast<int>(sent) : ioCode(IoResult::timeout);
    }
    return static_cast<int>(sent);
}

IoResult ComPort::close()
{
    if (watcher_.joinable()) {
        SetEvent(stopWatch_);
        watcher_.join();
        ResetEvent(stopWatch_);
    }
    notice_.unwatch();
    if (!isOpen())
        return IoResult::ok;
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return IoResult::ok;
}

bool ComPort::watchInput(std::function<void()> onInput)
{
    if (!isOpen())
        return false;
    notice_.watch(std::move(onInput));
    if (!watcher_.joinable())
        watcher_ = std::thread(&ComPort::watch, this);
    return true;
}

// The watcher thread. It never reads: it tells the loop, which reads.
void ComPort::watch()
{
    Overlapped waiting;
    SetCommMask(handle_, EV_RXCHAR);
    COMSTAT status{};
    DWORD errors = 0;
    if (ClearCommError(handle_, &errors, &status) && status.cbInQue > 0)
        notice_.notify(); // bytes that came before the watch began
    while (WaitForSingleObject(stopWatch_, 0) != WAIT_OBJECT_0) {
        DWORD events = 0;
        DWORD ignored = 0;
        if (!WaitCommEvent(handle_, &events, &waiting.record)) {
            if (GetLastError() != ERROR_IO_PENDING) {
                notice_.notify(); // the port failed: the read that follows tells why
                return;
            }
            const HANDLE waits[2] = {waiting.record.hEvent, stopWatch_};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIo(handle_); // this thread's wait
                GetOverlappedResult(handle_, &waiting.record, &ignored, TRUE);
                return;
            }
            if (!GetOverlappedResult(handle_, &waiting.record, &ignored, FALSE)) {
                notice_.notify();
                return;
            }
        }
        if (events != 0)
            notice_.notify();
    }
}

} // namespace

std::unique_ptr<SystemSerialLine> makeSystemSerialLine()
{
    return std::make_unique<ComPort>();
}
