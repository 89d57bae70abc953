/*
 * Translates between GUIDs and the short names used by the rest of the fake, through one constant
 * table. Protocol lookups and configuration tables both depend on it, so a table's name in a
 * Machine has to be spelt exactly as it is here.
 */
#include "tests/host/firmware/guids.h"

#include "tests/host/firmware/objection.h"

#include <cstring>
#include <map>

namespace {

// Each is spelt out a second time: to real firmware a wrong GUID is just something it doesn't have.
const std::map<std::string, Guid> GUIDS = {
    {"snapshot", make_guid("ef79e4aa-3c3d-4989-b902-07a943e550d2")},
    {"display", make_guid("e03fc20a-85dc-406e-b90e-4ab502371d95")},
    {"log", make_guid("b7799cb0-eca2-4943-9667-1fae07b747fa")},
    {"seed", make_guid("1ce1e5bc-7ceb-42f2-81e5-8aadf180f57b")},
    {"ranges", make_guid("888eb0c6-8ede-4ff5-a8f0-9aee5cb977c2")},

    {"tree", make_guid("b1b621d5-f19c-41a5-830b-d9152c69aae0")},
    {"properties", make_guid("880aaca3-4adc-4a04-9079-b747340825e5")},
    {"runtime properties", make_guid("eb66918a-7eef-402a-842e-931d21c38ae9")},
    {"final events", make_guid("1e2ed096-30e2-4254-bd89-863bbef82325")},

    {"global variable", make_guid("8be4df61-93ca-11d2-aa0d-00e098032b8c")},
    {"owner's variable", make_guid("605dab50-e046-4300-abb6-3dd810dd8b23")},

    {"loaded image", make_guid("5b1b31a1-9562-11d2-8e3f-00a0c969723b")},
    {"file system", make_guid("964e5b22-6459-11d2-8e39-00a0c969723b")},
    {"file info", make_guid("09576e92-6d3f-11d2-8e39-00a0c969723b")},
    {"load file", make_guid("4006c0c1-fcb3-403e-996d-4a6c8724e06d")},
    {"graphics", make_guid("9042a9de-23dc-4a38-96fb-7aded080516a")},
    {"console", make_guid("d3b36f2c-d551-11d4-9a46-0090273fc14d")},
    {"pci", make_guid("4cf5b200-68b8-4ca5-9eec-b23e3f50029a")},
    {"tcg2", make_guid("607f766c-7455-42be-930b-e4d76db2720f")},
    {"rng", make_guid("3152bca5-eade-433d-862e-c01cdc291f44")},
    {"raw", make_guid("e43176d7-b6e8-4827-b784-7ffdc4b68561")},
};

} // namespace

// The map is ordered by name, so finding a GUID means comparing its bytes with each entry in turn.
// The "unknown" answer is no key of the map, so a caller that compares it with a real name, as
// GetInfo does, takes its path for a mismatch.
std::string name_of(const Guid& guid) {
    for (const auto& [name, known] : GUIDS)
        if (memcmp(&guid, &known, sizeof guid) == 0) return name;
    raise_objection("an unknown GUID");
    return "unknown";
}

// A name that isn't in the map makes at throw std::out_of_range, so a misspelt name can't pass as
// an empty GUID.
Guid guid_named(const std::string& name) {
    return GUIDS.at(name);
}
