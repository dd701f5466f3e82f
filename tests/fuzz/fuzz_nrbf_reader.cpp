// Any bytes into the reader: it must return, never crash or over-allocate; and whatever it reads
// must write, read back, and write to the same bytes again.
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_writer.h"

namespace {

[[noreturn]] void Fail(const char* what, const engine::NrbfError* error) {
    std::fprintf(stderr, "%s%s%s\n", what, error ? ": " : "", error ? error->Describe().c_str() : "");
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto read = engine::NrbfReader().Read(bytes);
    if (!read.Ok()) {
        const auto offset = read.Error().offset;
        if (offset != engine::NrbfError::noOffset && offset > size)
            Fail("error offset past the end", &read.Error());
        return 0;
    }
    const auto written = engine::NrbfWriter::Write(read.Value());
    if (!written.Ok()) Fail("a graph that was read cannot be written", &written.Error());
    // Our writer packs runs of nulls tighter than the input may have, so the re-read gets the
    // value budget of the input.
    const engine::NrbfReadLimits limits{.maxValues = engine::NrbfReadLimits{}.ValueBudget(size)};
    const auto again = engine::NrbfReader(limits).Read(written.Value());
    if (!again.Ok()) Fail("what was written cannot be read", &again.Error());
    const auto rewritten = engine::NrbfWriter::Write(again.Value());
    if (!rewritten.Ok() || rewritten.Value() != written.Value())
        Fail("writing again gives other bytes", nullptr);
    return 0;
}
