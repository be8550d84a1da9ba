#include "frame/core/Doors.h"

namespace qv {

namespace DoorsFile {
// Filled while the program's statics are made, before main(): a list kept in
// a function, so that it exists before the first door enters itself.
std::vector<DoorEntry>& doors()
{
    static std::vector<DoorEntry> list;
    return list;
}
} // namespace DoorsFile

const std::vector<DoorEntry>& RegisteredDoors()
{
    return DoorsFile::doors();
}

void RegisterDoor(std::string name, std::function<bool()> filled)
{
    DoorsFile::doors().push_back({std::move(name), std::move(filled)});
}

} // namespace qv
