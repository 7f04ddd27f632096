#pragma once

#include <string>
#include <vector>

// Faults the simulated router can be told to commit, each on chosen requests. Written on the
// command line as
//     [CODE][#N]:KIND[=VALUE]
// CODE is a request letter (V S I G P M C D); without it the fault applies to any request. #N
// picks the N-th request: the N-th of that code when CODE is given, the N-th request overall
// when not. Without #N the fault applies to every request it names. Kinds:
//     no-answer          the request is not answered
//     delay=MS           the answer goes MS milliseconds late
//     wrong-seq          the answer carries another sequence number
//     wrong-code[=c]     the answer carries another response code (by default one that answers a
//                        different request)
//     stale-first        first an answer with the previous sequence number (a late answer to an
//                        earlier request), then the real one
//     corrupt            first a copy of the answer with a wrong check byte, then the real one
//     empty              the answer has no payload
//     short=N            the answer's payload is cut to N bytes
//     flags=N            bits N are set in payload byte 0 of the answer; by name:
//     io-error           = flags=1 (p, m, c: an I/O error occurred)
//     missing            = flags=1 (i: the file is missing)
//     invalid            = flags=2 (i: the file is not valid)
//     read-error         = flags=2 (g: the device failed to read the file)
//     bad-crc            the CRC-16 in an i answer is wrong
//     text=T             an s answer carries the text T after its status byte
//     endless            g answers never end: each says more pieces follow, and after the file's
//                        last byte the file starts again from its first
enum class FaultKind {
    noAnswer,
    delay,
    wrongSequence,
    wrongCode,
    staleFirst,
    corrupt,
    empty,
    cutShort,
    flags,
    badCrc,
    text,
    endless,
};

struct Fault {
    char code = 0;  // request letter, 0 for any request
    int number = 0; // 0: every request it names; N: only the N-th
    FaultKind kind = FaultKind::noAnswer;
    int value = 0; // milliseconds, bytes, flag bits, or the response letter
    std::string text;
};

// Reads one fault as written above; false with a reason in *error.
bool parseFault(const std::string& written, Fault* fault, std::string* error);
// The fault as it would be written.
std::string describeFault(const Fault& fault);

// Which faults apply to a request: the request's code, its number among all requests and its
// number among requests of its code (both counted from 1).
std::vector<Fault> faultsFor(const std::vector<Fault>& faults, char code, int overallNumber, int codeNumber);
