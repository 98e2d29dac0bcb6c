#pragma once

#include "domain/entities/notebook.h"
#include "domain/entities/page.h"
#include "domain/entities/story.h"

#include <variant>

// Any of the three writing items, where a call or a list may hold either.
using WritingItem = std::variant<Notebook, Story, Page>;
