#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "config/config_pool.h"

class ReadProcedure;

// The two questions the Read command may ask once the procedure has ended. The main window asks
// them in boxes, the command-line front answers them from its options.
class ReadQuestions {
public:
    virtual ~ReadQuestions() = default;
    // Device error 9 with the detail kReadChecksumDetail: the configuration's own checksum does
    // not match its values. True keeps the configuration.
    virtual bool keepDespiteChecksum() = 0;
    // The configuration has items in error (the messages, one per line), now at their defaults.
    // True keeps the rest of it.
    virtual bool keepItemsInError(const wxArrayString& errors) = 0;
};

// Decides whether the configuration an ended read left in the pool stays: it must have been read,
// its checksum must match (or the checksum question is answered Yes; an empty "CheckSum" is not
// compared), and items in error must be accepted. Then the router's identity (firmware version,
// serial number, channel count) is stored with it and the pool is marked unmodified. False: the
// caller resets the pool to its defaults.
bool acceptReadConfiguration(ConfigurationPool& pool, const ReadProcedure& read, ReadQuestions& questions);

// The detail of the checksum question (device error 9, Yes and No).
extern const wxString kReadChecksumDetail;
// The box of items in error after a read: caption and question.
extern const wxString kReadItemsInErrorCaption;
extern const wxString kReadItemsInErrorQuestion;
