/*
 * Provides the one state that the update check, the install and the launcher share. Readers get
 * copies made under its lock, so the values in a copy belong together and stay unchanged
 * afterwards.
 */
#include "online/update_state.hpp"

UpdateState& TheUpdateState()
{
    // Never destroyed: detached threads may still use it while the process ends.
    static UpdateState& state = *new UpdateState;
    return state;
}

Update GetUpdateStatus(UpdateState& state)
{
    std::lock_guard<std::mutex> guard(state.lock);
    return {state.version, state.page, state.canInstall};
}

Update GetUpdateStatus()
{
    return GetUpdateStatus(TheUpdateState());
}

InstallProgress GetInstallProgress(UpdateState& state)
{
    std::lock_guard<std::mutex> guard(state.lock);
    return {state.status, state.progress, state.message};
}

InstallProgress GetInstallProgress()
{
    return GetInstallProgress(TheUpdateState());
}
