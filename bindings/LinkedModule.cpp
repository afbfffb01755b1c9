/*
 * Wraps the two entry points linked into this binary in a Module, with a label where a loaded
 * module would have its path.
 */
#include "bindings/LinkedModule.h"

#include "host/Registration.h"

// Must match the definition by hand: with C linkage the linker cannot notice a changed parameter
// list.
extern "C" PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                             PF_LayerDef* output, void* extra);

namespace velbrin::bindings {

std::unique_ptr<testhost::Module> LinkedModule()
{
    return std::make_unique<testhost::Module>("RQ_Velbrin (linked in)", &EffectMain,
                                              &PluginDataEntryFunction2);
}

}  // namespace velbrin::bindings
