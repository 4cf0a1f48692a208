// UTF-8: the well-formedness check over a whole text.
#include "utf8.h"

namespace xtal {

bool isUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {  // the common case, without the decoder's table
            ++i;
            continue;
        }
        const std::size_t len = decodeUtf8(s, i).len;
        if (len == 0) return false;
        i += len;
    }
    return true;
}

}  // namespace xtal
