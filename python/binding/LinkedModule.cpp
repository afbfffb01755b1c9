/*
 * Wraps the effect's two linked entry points in a module by address, so nothing is loaded at run
 * time.
 */
#include "python/binding/LinkedModule.h"

#include "host/Registration.h"

// C linkage must match the definition's.
extern "C" PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                             PF_LayerDef* output, void* extra);

namespace velbrin::python {

std::unique_ptr<testhost::Module> LinkedModule()
{
    return std::make_unique<testhost::Module>("RQ_Velbrin (linked into the velbrin extension)", &EffectMain,
                                              &PluginDataEntryFunction2);
}

}  // namespace velbrin::python
