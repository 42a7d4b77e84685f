// Compares the byte-level Xtream text repair with the regular expression chain it replaces, and the
// piecewise replacement of malformed UTF-8 with QString's, on arbitrary bytes: both must give the
// same bytes for every input.
#include "data/services/xtream/xtream_json_repair.h"
#include "fuzz_check.h"
#include "xtream_repair_reference.h"

#include <cstdint>

using namespace zuvelo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the size of the UTF-8 pieces: small, so inputs of a few bytes cross
    // several cuts.
    const qsizetype chunkBytes = 1 + data[0] % 16;
    const QByteArray text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // QString drops a leading byte order mark and changes nothing else of valid UTF-8.
    const QByteArray decoded = QString::fromUtf8(text).toUtf8();
    const bool valid = decoded == text || (text.startsWith("\xEF\xBB\xBF") && decoded == text.mid(3));
    check(replaceInvalidUtf8(text, chunkBytes) == (valid ? text : decoded),
          "malformed UTF-8 is replaced as QString replaces it");
    check(replaceInvalidUtf8(decoded, chunkBytes) == decoded, "valid UTF-8 is kept");
    check(repairXtreamJson(text) == referenceRepairXtreamJson(text), "byte repair equals the regex chain");
    return 0;
}
