#include "config/message_text.h"

MessagePart::MessagePart(int number)
{
    // Written from the last digit back, then moved to the front; the magnitude is taken unsigned
    // so that the most negative number has one.
    wchar_t reversed[sizeof digits_ / sizeof digits_[0]];
    std::size_t count = 0;
    unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    do {
        reversed[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0)
        digits_[length_++] = L'-';
    while (count > 0)
        digits_[length_++] = reversed[--count];
}

wxString joinMessage(std::initializer_list<MessagePart> parts)
{
    std::size_t length = 0;
    for (const MessagePart& part : parts)
        length += part.length();
    wxString message;
    message.reserve(length);
    for (const MessagePart& part : parts)
        message.append(part.data(), part.length());
    return message;
}
