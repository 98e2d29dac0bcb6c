#pragma once

#include "domain/entities/page_version.h"

#include <variant>

// A content snapshot; a page version is its only kind.
using ContentVersion = std::variant<PageVersion>;
