// The resource registry behind LoadMenuA, LoadAcceleratorsA, DialogBoxParamA
// and the icon groups.
#include "platform/resources.h"

#include "platform/core/basics.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>

namespace vorn::platform {

namespace {

// Each kind keeps its entries in a list of (name, value); the lists are a
// handful long, and a linear search keeps the case-blind match simple.
// Values live behind unique_ptr so that a pointer handed out by find stays
// put while other names are registered.
template <typename T>
class Table {
public:
    // Registering a name again replaces its value, so each matching name has one entry. The first
    // spelling stays as the key, and the old value is freed: a pointer that find gave out for it
    // dangles from then on.
    void put(const ResourceName& name, T value)
    {
        for (auto& entry : entries_) {
            if (entry.first.matches(name)) {
                entry.second = std::make_unique<T>(std::move(value));
                return;
            }
        }
        entries_.emplace_back(name, std::make_unique<T>(std::move(value)));
    }
    const T* find(const ResourceName& name) const
    {
        if (name.empty()) {
            return nullptr;
        }
        for (const auto& entry : entries_) {
            if (entry.first.matches(name)) {
                return entry.second.get();
            }
        }
        return nullptr;
    }
    void clear() { entries_.clear(); }

private:
    std::vector<std::pair<ResourceName, std::unique_ptr<T>>> entries_;
};

// One table per kind, so a menu and a dialog may both be number 100 without clashing.
struct Registry {
    Table<MenuTemplate> menus;
    Table<std::vector<ACCEL>> accelerators;
    Table<DialogTemplate> dialogs;
    Table<IconGroup> icons;
};

Registry& registry()
{
    // Built on the first call, so code that registers during static initialization finds it ready.
    // Nothing here locks the tables.
    static Registry r;
    return r;
}

}  // namespace

ResourceName::ResourceName(LPCSTR nameOrId)
{
    if (nameOrId == nullptr) {
        return;
    }
    // Must come before the text is read: a number passed in pointer form is no address, and
    // copying it as a string would read invalid memory.
    if (IS_INTRESOURCE(nameOrId)) {
        isId_ = true;
        id_ = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nameOrId));
        return;
    }
    name_ = nameOrId;
    // "#700" names the number 700, as resource scripts write it.
    if (name_.size() > 1 && name_[0] == '#') {
        char* end = nullptr;
        unsigned long v = std::strtoul(name_.c_str() + 1, &end, 10);
        // strtoul also takes leading blanks and signs, hence the digit check: "#-1" stays a plain
        // name. So do "#12ab", where end stops at the a, and "#70000", which is above 65,535.
        if (end != nullptr && *end == '\0' && v <= 0xFFFFu &&
            std::isdigit(static_cast<unsigned char>(name_[1]))) {
            isId_ = true;
            id_ = static_cast<unsigned>(v);
            name_.clear();
        }
    }
}

bool ResourceName::matches(const ResourceName& other) const
{
    // Text such as "#007" became number 7 in the constructor, so it still matches a plain 7 here.
    if (isId_ != other.isId_) {
        return false;
    }
    if (isId_) {
        return id_ == other.id_;
    }
    // An empty name matches nothing, not even another empty one.
    return !name_.empty() && equalsIgnoringCase(name_, other.name_);
}

std::string ResourceName::toString() const
{
    if (isId_) {
        return "#" + std::to_string(id_);
    }
    return name_;
}

void registerMenu(const ResourceName& name, MenuTemplate tmpl)
{
    registry().menus.put(name, std::move(tmpl));
}

void registerAccelerators(const ResourceName& name, std::vector<ACCEL> entries)
{
    registry().accelerators.put(name, std::move(entries));
}

void registerDialog(const ResourceName& idOrName, DialogTemplate tmpl)
{
    registry().dialogs.put(idOrName, std::move(tmpl));
}

void registerIconGroup(const ResourceName& id, IconGroup group)
{
    registry().icons.put(id, std::move(group));
}

// The registry keeps ownership. The pointer is null for an unregistered name, and otherwise holds
// until that name is registered again or clearResources runs.
const MenuTemplate* findMenu(const ResourceName& name)
{
    return registry().menus.find(name);
}

const std::vector<ACCEL>* findAccelerators(const ResourceName& name)
{
    return registry().accelerators.find(name);
}

const DialogTemplate* findDialog(const ResourceName& idOrName)
{
    return registry().dialogs.find(idOrName);
}

const IconGroup* findIconGroup(const ResourceName& id)
{
    return registry().icons.find(id);
}

// Frees every registered value, so no pointer from the find functions may be used afterwards.
void clearResources()
{
    Registry& r = registry();
    r.menus.clear();
    r.accelerators.clear();
    r.dialogs.clear();
    r.icons.clear();
}

}  // namespace vorn::platform
