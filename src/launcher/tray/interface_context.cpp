#include "launcher/tray/interface_context.hpp"

namespace launcher {

InterfaceContext& CurrentContext()
{
    // One for the process, like ImGui's current context: the windows draw one after the other.
    static InterfaceContext context;
    return context;
}

ContextScope::ContextScope(const InterfaceContext& context, float scale) : previous_(CurrentContext()), scale_(scale)
{
    CurrentContext() = context;
}

ContextScope::~ContextScope()
{
    CurrentContext() = previous_;
}

}  // namespace launcher
