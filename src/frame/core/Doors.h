#pragma once
// A door: one member of an area's table of openers (frame/widgets/Openers.h),
// the way one screen opens a screen of another area that it may not include.
// A door is a std::function that also enters itself, under its table's and
// its own name, in the list of every door of the program, so that a test can
// ask after start-up whether each one was filled: a door left unfilled keeps
// its control disabled for ever. Every member of a table (a struct named
// <Something>SideScreens or <Something>Doors) is declared as a Door or a
// DoorRow, never as a bare std::function:
//
//   struct MicroSideScreens {
//       static inline Door<void()> tabSetup{"MicroSideScreens::tabSetup"};
//   };
//
// Widget-free, so that the tables of an area's widget-free code (the patient
// search's, the review lists') are doors too.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

// A door as the list knows it: "Table::member" (a row's element with its
// place, "Table::member[2]") and whether it is filled now.
struct DoorEntry {
    std::string name;
    std::function<bool()> filled;
    // The table's part of the name.
    std::string table() const { return name.substr(0, name.find("::")); }
};

// Every door of the program (each linked table's members), in no set order.
const std::vector<DoorEntry>& RegisteredDoors();
void RegisterDoor(std::string name, std::function<bool()> filled);

template <class Signature>
class Door : public std::function<Signature> {
    using Function = std::function<Signature>;

public:
    explicit Door(const char* name)
    {
        RegisterDoor(name, [this] { return bool(*this); });
    }
    // One place per door: a copy would be a door nobody fills.
    Door(const Door&) = delete;

    // Filled with what opens the screen, or another door's opener; emptied
    // with nullptr.
    template <class F>
        requires(!std::is_base_of_v<Function, std::remove_cvref_t<F>> && std::is_constructible_v<Function, F>)
    Door& operator=(F&& opener)
    {
        Function::operator=(std::forward<F>(opener));
        return *this;
    }
    Door& operator=(const Function& opener)
    {
        Function::operator=(opener);
        return *this;
    }
    Door& operator=(const Door& other)
    {
        Function::operator=(static_cast<const Function&>(other));
        return *this;
    }
    Door& operator=(std::nullptr_t)
    {
        Function::operator=(nullptr);
        return *this;
    }
};

// A row of doors chosen by a number (a department, a tab).
template <class Signature, std::size_t N>
class DoorRow : public std::array<std::function<Signature>, N> {
public:
    explicit DoorRow(const char* name)
    {
        for (std::size_t i = 0; i < N; ++i)
            RegisterDoor(std::string(name) + '[' + std::to_string(i) + ']', [this, i] { return bool((*this)[i]); });
    }
    DoorRow(const DoorRow&) = delete;
    DoorRow& operator=(const DoorRow&) = delete;
};

} // namespace qv
