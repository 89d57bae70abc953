/*
 * Picks landmarks out of QEMU's execution log: watch builds the logging options, and after that
 * run route_through reads route.log from the scratch folder.
 */
#include "tests/boot/harness/route.h"

#include <fstream>

Options watch(const Landmarks& landmarks) {
    std::string ranges;
    for (const auto& [address, name] : landmarks)
        ranges += (ranges.empty() ? "" : ",") + hex(address) + "+4";
    return " -d exec -D route.log -dfilter " + ranges;
}

std::string route_through(Landmarks landmarks) {
    // A line reads "Trace 0: HOST_ADDRESS [STATE/ADDRESS/FLAGS/FLAGS]".
    std::ifstream log(scratch_path("route.log"));
    std::string route;
    for (std::string line; getline(log, line);) {
        if (!line.starts_with("Trace")) continue;
        const auto address = stoul(line.substr(line.find('/') + 1), nullptr, 16);
        // Extracting removes the landmark, so a second visit finds nothing and each name appears
        // once, at its first hit.
        if (const auto reached = landmarks.extract(static_cast<uint32_t>(address)))
            route += (route.empty() ? "" : ", ") + reached.mapped();
    }
    return route;
}
