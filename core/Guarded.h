#pragma once
// Work whose exception must not end the program (a start-up load, a worker's read): the exception
// becomes "no result" and its cause goes to the log, since all the user is shown is that the data
// was not loaded. What the world can cause (a disk, memory, a server) is a warning; a fault of the
// program (a std::logic_error, or something that is no std::exception at all) is critical, so a test
// run, where critical messages are fatal, stops at it instead of passing over it.
#include <QtGlobal>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Guarded {

// f's result, or nullopt when f threw; what names the work in the log line.
template <class F>
auto run(const char *what, F &&f) -> std::optional<std::invoke_result_t<F>>
{
    try {
        return std::forward<F>(f)();
    } catch (const std::logic_error &e) {
        qCritical("%s failed: %s", what, e.what());
    } catch (const std::exception &e) {
        qWarning("%s failed: %s", what, e.what());
    } catch (...) {
        qCritical("%s failed: an exception of unknown type", what);
    }
    return std::nullopt;
}

} // namespace Guarded
