#include "script/vm/CompiledProgram.h"
#include "script/vm/VirtualMachine.h"

CompiledProgram CompiledProgram::fromImage (const VirtualMachine& image, const juce::StringArray& externalFunctionNames)
{
    CompiledProgram program;
    if (image.getCodePosition() > 0)
        program.code.replaceAll (image.getImageData(), (size_t) image.getCodePosition());

    program.dataSize = image.getGlobalSpaceSize();

    for (juce::HashMap<juce::String, VirtualMachine::CallbackEntry>::Iterator i (image.getCallbackTable()); i.next();)
        program.callbacks.push_back ({ i.getKey(), i.getValue().address, i.getValue().extraData });

    for (int i = 0; i < image.getNumStringConstants(); ++i)
        program.stringConstants.add (image.getStringConstant (i));

    for (int i = 0; i < externalFunctionNames.size(); ++i)
        program.externalFunctions.push_back ({ externalFunctionNames[i], i });

    program.numExternalFunctions = externalFunctionNames.size();
    return program;
}
