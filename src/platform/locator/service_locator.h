#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

// Singletons registered once at start-up and looked up by type. After
// `freeze()` nothing more may be registered; `reset()` destroys the entries
// in the reverse order of registration (start-up calls it before the
// application object ends, tests between cases).
class ServiceLocator {
  public:
    static ServiceLocator& instance();

    template <typename T> T& registerSingleton(std::shared_ptr<T> object)
    {
        checkOpen(typeid(T));
        const std::type_index key(typeid(T));
        if (_entries.contains(key))
            throw std::logic_error(std::string("registered twice: ") + typeid(T).name());
        T& ref = *object;
        _entries.emplace(key, object);
        _order.push_back(key);
        return ref;
    }

    template <typename T, typename... Args> T& emplace(Args&&... args)
    {
        return registerSingleton<T>(std::make_shared<T>(std::forward<Args>(args)...));
    }

    template <typename T> T& get() const
    {
        auto it = _entries.find(std::type_index(typeid(T)));
        if (it == _entries.end())
            throw std::logic_error(std::string("not registered: ") + typeid(T).name());
        return *std::static_pointer_cast<T>(it->second);
    }

    template <typename T> bool isRegistered() const
    {
        return _entries.contains(std::type_index(typeid(T)));
    }

    void freeze() { _frozen = true; }
    bool isFrozen() const { return _frozen; }
    void reset();

  private:
    void checkOpen(const std::type_info& type) const;

    std::unordered_map<std::type_index, std::shared_ptr<void>> _entries;
    std::vector<std::type_index> _order;
    bool _frozen = false;
};
