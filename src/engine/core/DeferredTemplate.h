#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace th {

class Template;

/// A template file that is read only when first used: a scene may name many large templates (its
/// levels) of which a run plays one. Shared by every copy of the `TemplateRef` that holds it, so the
/// file is read at most once however often it is copied. Main thread only.
class DeferredTemplate {
public:
    /// Reads the file: the template, or null with the file's problems in `errors` ("file: /path: what")
    /// and a short reason in `why`.
    using Loader =
        std::function<std::shared_ptr<const Template>(std::vector<std::string>& errors, std::string& why)>;

    DeferredTemplate(std::string path, Loader load) : path_(std::move(path)), load_(std::move(load)) {}

    /// The designer path it was named by.
    const std::string& Path() const { return path_; }
    /// The template, read at the first call. A file that cannot be loaded gives null from then on; its
    /// problems are logged as errors at that first call, each naming the file and the field.
    std::shared_ptr<const Template> Resolve();
    /// True once `Resolve` has read the file, whatever came of it.
    bool Tried() const { return tried_; }

private:
    std::string path_;
    Loader load_;
    bool tried_ = false;
    std::shared_ptr<const Template> loaded_;
};

}  // namespace th
