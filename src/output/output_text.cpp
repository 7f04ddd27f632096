#include "output/output_text.h"

#include <cstdio>
#include <string>

#include "common/line_reader.h"

wxString formatGenerationDate(const wxDateTime& when)
{
    static const char* const kWeekDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    wxDateTime::Tm local = (when.IsValid() ? when : wxDateTime::Now()).GetTm();
    return wxString::Format("%s %s %2d %02d:%02d:%02d %04d", kWeekDays[local.GetWeekDay()],
                            kMonths[local.mon], local.mday, local.hour, local.min, local.sec,
                            local.year);
}

wxString decimalText(int number)
{
    return bytesToText(std::to_string(number));
}

wxString hexText(unsigned number)
{
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%x", number);
    return bytesToText(digits, static_cast<std::size_t>(length));
}

void DeviceTextLines::add(const wxString& line)
{
    appendBytes(bytes_, line);
    bytes_ += "\r\n";
}

void DeviceTextLines::add(const char* line)
{
    bytes_ += line;
    bytes_ += "\r\n";
}

bool DeviceTextLines::writeTo(wxOutputStream& output) const
{
    output.Write(bytes_.data(), bytes_.size());
    return output.IsOk() && output.LastWrite() == bytes_.size();
}
