#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/device_files.h"
#include "link/config_message.h"
#include "sim/sim_faults.h"

// What the router says about itself.
struct RouterIdentity {
    std::string firmwareVersion = "VQN4 Router 2.0.0 (simulated)"; // the `v` answer
    int status = 0;                                                // byte 0 of the `s` answer
    std::string serialNumber = "SIM001"; // fits the configuration's 6-character serial item
    int channels = 6;
    int platformVersion = 1;
};

// One request's answer, before it goes on the line.
struct SimAnswer {
    int number = 0;            // the request's number, from 1
    bool send = false;         // false: not answered (unknown code, or a fault)
    ConfigMessage message;     // the answer
    int delayMs = 0;           // how late it goes
    bool corruptFirst = false; // a copy with a wrong check byte goes first
    bool staleFirst = false;   // an answer with the previous sequence number goes first
    std::vector<Fault> faults; // the faults committed
};

// The router's side of the protocol, without any line: answers V, S, I, G, P, M, C and D over a
// directory of the host (see DeviceFileStore), commits the faults it was given, and counts the
// requests. Safe to use from two threads (the line's and a test's).
class SimulatedRouter {
public:
    explicit SimulatedRouter(const std::filesystem::path& fileDirectory, RouterIdentity identity = {});

    void setIdentity(const RouterIdentity& identity);
    void addFault(const Fault& fault);
    void clearFaults();
    int requestCount() const;

    SimAnswer answer(const ConfigMessage& request);

    static constexpr std::size_t kPieceSize = 511; // file bytes in one `g` answer

private:
    // The answer's payload as built, before faults.
    struct Draft {
        char code = 0;
        int sequence = 0;
        std::string payload;
    };

    bool answerNormally(const ConfigMessage& request, Draft* draft);
    std::string fileAttributes(const std::string& name);
    std::string getPiece(const ConfigMessage& request);
    std::string putPiece(const ConfigMessage& request);
    std::string moveFile(const ConfigMessage& request);
    std::string makeDirectory(const ConfigMessage& request);
    std::string deleteFile(const ConfigMessage& request);
    void keepReading(Draft* draft);
    void commit(const Fault& fault, Draft* draft, SimAnswer* answer) const;

    mutable std::mutex mutex_;
    DeviceFileStore files_;
    RouterIdentity identity_;
    std::vector<Fault> faults_;
    int requestCount_ = 0;
    std::map<char, int> countByCode_;
    // The file being read with `G`: its contents and how much has gone.
    bool reading_ = false;
    std::string readData_;
    std::size_t readOffset_ = 0;
    // The file being written with `P`.
    std::ofstream writing_;
};
