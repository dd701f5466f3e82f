/*
 * Runs a one-use parser over the bytes and turns what it throws into an NrbfError, so a failure
 * reaches the caller as a result.
 */
#include "engine/serialization/nrbf_reader.h"

#include <exception>
#include <new>
#include <string>

#include "engine/serialization/nrbf_stream_parser.h"

namespace engine {

NrbfResult<NrbfGraph> NrbfReader::Read(std::span<const std::uint8_t> bytes) const {
    try {
        return NrbfStreamParser(bytes, limits).Parse();
    } catch (const NrbfFault& fault) {
        // NrbfFault does not derive from std::exception, so the handlers below would miss it.
        return NrbfError{fault.message, fault.offset};
    } catch (const std::bad_alloc&) {
        return NrbfError{"out of memory while reading the stream"};
    } catch (const std::exception& e) {
        return NrbfError{std::string("the stream could not be read: ") + e.what()};
    }
}

}  // namespace engine
