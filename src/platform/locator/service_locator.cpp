/*
 * Guards registration after the freeze and releases entries newest first, so that an object being
 * destroyed can still use those registered before it.
 */
#include "platform/locator/service_locator.h"

ServiceLocator& ServiceLocator::instance()
{
    static ServiceLocator locator;
    return locator;
}

void ServiceLocator::checkOpen(const std::type_info& type) const
{
    if (_frozen)
        throw std::logic_error(std::string("registration after start-up: ") + type.name());
}

void ServiceLocator::reset()
{
    while (!_order.empty()) {
        _entries.erase(_order.back());
        _order.pop_back();
    }
    _frozen = false;
}
