#pragma once

#include <vector>

#include <wx/string.h>

#include "config/config_schema.h"

// A pool that goes back to a new configuration before each input, as Open resets before it
// reads. resetToDefaults formats every channel key anew on each call, which would be most of a
// fuzz run; so the values and flags it gives are recorded once and put back item by item.
class NewConfiguration {
public:
    NewConfiguration()
    {
        buildConfigurationPool(pool_);
        resetToDefaults(pool_, false);
        for (ConfigurationItem* item : pool_.getItems()) {
            Default value{item, 0, wxString(), item->isActive()};
            item->getValue(value.number); // only the item's own kind answers; the other stays
            item->getValue(value.text);
            defaults_.push_back(value);
        }
    }

    ConfigurationPool& reset()
    {
        for (const Default& value : defaults_) {
            value.item->setValue(value.number); // likewise, only the item's own kind takes it
            value.item->setValue(value.text);
            value.item->setActive(value.active);
        }
        return pool_;
    }

private:
    struct Default {
        ConfigurationItem* item;
        int number;
        wxString text;
        bool active;
    };

    ConfigurationPool pool_;
    std::vector<Default> defaults_;
};
