#pragma once

#include <functional>
#include <string>

#include "engine/core/Schema.h"

namespace th {

/// A step that brings a designer document written in an older form up to date before it is read, so
/// that files made before a change of form keep loading and play as files of today's form do.
struct DocumentUpgrade {
    /// Names the step; adding a step of a name already registered replaces it.
    std::string name;
    /// Rewrites the parsed document in place, before anything of it is read, and says in one sentence
    /// what it changed (the loader logs it as one warning naming the file); "" when the document needed
    /// nothing. The document is within the loaders' nesting bounds when this runs.
    std::function<std::string(Json& doc)> apply;
};

}  // namespace th
