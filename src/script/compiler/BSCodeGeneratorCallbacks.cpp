// Callbacks: the common frame (callback symbol, table entry, scope and body), the
// initialization entries, and every callback kind with its owner rules, names and
// argument layouts.
#include "script/compiler/BSCodeGenerator.h"
#include "script/compiler/KVBeat.h"
#include "script/compiler/KVScriptAction.h"
#include "script/compiler/KVTimeline.h"
#include "script/compiler/ParameterDeclarationTable.h"
#include "script/vm/ScriptCallbackNames.h"

namespace
{
    // Reads the token's text as UTF-8, so names and strings with characters outside ASCII survive
    // the conversion to juce::String.
    juce::String textOf (const antlr4::Token* token)
    {
        return juce::String::fromUTF8 (token->getText().c_str());
    }

    // Owner masks are bit sets tested against entityKind in requireOwner. This one covers both
    // kinds of rackspace script, so a callback that should reject global rackspaces has to name
    // entityRackspace alone, as the activate and deactivate callbacks do.
    constexpr std::uint32_t rackspaces = BSCodeGenerator::entityRackspace | BSCodeGenerator::entityGlobalRackspace;
    // Zero stands for "no restriction", not "nobody": requireOwner skips its test for this value.
    // A mask that ends up empty by accident would therefore open the callback to every script
    // entity.
    constexpr std::uint32_t allOwners = 0;
}

//==============================================================================
SymbolInfo* BSCodeGenerator::openCallback (const CallbackSpec& spec)
{
    // The owner is checked before the duplicate, so a callback in the wrong kind of script gets
    // the owner message even if it is also defined twice. Both checks come before the symbol and
    // the table entry are made.
    requireOwner (spec.allowedOwners, spec.ownerMessage, spec.keyword);

    // A spec without a duplicatePlace has the error placed at its keyword. Callbacks bound to a
    // name or string set duplicatePlace so that the error points at that name instead.
    if (currentScope().lookup (spec.symbolName) != nullptr)
        reportSemanticError (spec.duplicateMessage, spec.duplicatePlace != nullptr ? spec.duplicatePlace : spec.keyword);

    // Taken before anything is emitted for the callback, so it is the address of the first
    // instruction of the body. Code emitted between this line and the body would become part of
    // the callback.
    const int address = compiler.getCodePosition();
    auto* callback = scopes.addSymbol (spec.symbolName, SK_Function, ST_Void, 0);
    callback->isExternal = false;
    callback->entryPoint = (std::uint32_t) address;
    // The symbol table and the callback table are filled separately and may use different names
    // for one callback. Named-object callbacks put a "$" in front of the symbol name only, while
    // fixed callbacks use the same text for both.
    compiler.setCallback (spec.tableName, address, spec.extraData);
    // This scope holds the parameters and stays open on return. The callback symbol was added
    // before the push, so it lives in the enclosing scope, where the next duplicate check looks.
    // Each call must be paired with closeCallback on the returned symbol.
    scopes.pushScope();
    return callback;
}

// Gives the declared parameters their addresses. It has to run after the last parameter is
// declared and before the body is visited, because the body pushes a scope of its own and
// currentScope would then no longer be the parameter scope.
void BSCodeGenerator::finishCallbackParameters()
{
    auto& scope = currentScope();

    // Callbacks without arguments, such as the activate one, arrive here with an empty scope and
    // need no layout.
    if (! scope.getSymbols().isEmpty())
        scope.assignParameterAddresses();
}

// Ends what openCallback began: the parameter scope is popped and kept on the callback symbol. The
// body must have popped its own scope by then, or the wrong scope would be attached.
void BSCodeGenerator::closeCallback (SymbolInfo* callback)
{
    callback->localScope = scopes.popScope();
}

// Runs the whole frame in its required order: open, declare, assign addresses, compile the body,
// close. The function passed in runs inside the parameter scope, and an empty one means the
// callback takes no arguments.
void BSCodeGenerator::compileCallback (const CallbackSpec& spec, const std::function<void()>& declareArguments,
                                       P::CallbackBodyContext* body)
{
    auto* callback = openCallback (spec);

    if (declareArguments)
        declareArguments();

    finishCallbackParameters();
    visitCallbackBody (body);
    closeCallback (callback);
}

// Passes when entityKind shares at least one bit with the allowed mask, so one call can admit
// several kinds of script. For example, rackspaces | entitySong admits a song script through the
// second bit.
void BSCodeGenerator::requireOwner (std::uint32_t allowed, const juce::String& message, const antlr4::Token* place)
{
    if (allowed != allOwners && (entityKind & allowed) == 0)
        reportSemanticError (message, place);
}

// Declares a parameter written in the script and insists on the exact type, with no conversion
// between Integer and Double. Callers invoke it in the callback's argument order, so reordering
// the calls changes the order in which the parameters are declared.
SymbolInfo* BSCodeGenerator::declareCallbackArgument (P::FormalParameterContext* parameter, SymbolType requiredType)
{
    auto* p = descriptorOf (visitFormalParameter (parameter));

    if (p->type != requiredType)
        reportSemanticError ("Expected " + getSymbolTypeName (requiredType) + " type", parameter->getStart());

    return p;
}

// Stands in for an argument the script left out. The body can't rely on it by a name of its own
// choosing, but the parameter still takes its place in the layout, so the long and short forms of
// a callback have the same number of arguments.
SymbolInfo* BSCodeGenerator::declareHiddenParameter (const juce::String& name, SymbolType type)
{
    auto* p = scopes.addSymbol (name, SK_Variable, type, 0);
    // Marks the symbol as a parameter before allocate handles it, so that it is not taken for an
    // ordinary local variable.
    p->isParameter = true;
    currentScope().allocate (*p);
    return p;
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitCallbackBody (P::CallbackBodyContext* c)
{
    // Locals get a scope of their own inside the parameter scope. The reference is used until the
    // frame size has been read, so the pop has to stay at the very end.
    auto& locals = scopes.pushScope();
    // The frame size is unknown until the declarations and statements have been compiled, so -1
    // holds the operand's place and is patched below.
    const int enter = compiler.emit (KVOpcode::Enter, { -1 });

    for (auto* d : c->declarations())
        visit (d);

    // Follows the declarations because it works from the symbols they add to the scope, and
    // precedes the statements that use those symbols. The matching release runs before Leave gives
    // up the frame.
    compiler.emitScopeAllocation (locals);
    visitStatements (c->statements());
    compiler.emitScopeRelease (locals);

    // Read only after all statements are compiled. Enter and Leave must carry the same number of
    // bytes, which is why both take it from this one value.
    const int localBytes = locals.allocatedSize;
    compiler.patchWord (Compiler::operandOffset (enter), localBytes);
    compiler.emit (KVOpcode::Leave, { localBytes });
    // Ends the callback. Without it, execution would run on into whatever code is emitted next,
    // such as the following callback.
    compiler.emit (KVOpcode::Stop);
    scopes.popScope();
    return {};
}

// Wraps the code made by produceCode in a table entry of its own. The function must finish its
// code with Stop, since none is added here; visitCallbackBody does so by itself, and the scriptlet
// parameter code emits it explicitly.
void BSCodeGenerator::compileInitializationEntry (const std::function<void()>& produceCode)
{
    // The counter makes each name unique, giving "$initialization0", "$initialization1" and so on.
    // Hence there is no duplicate check, and a script may have several initialization blocks next
    // to the entries generated for scriptlet parameters.
    const auto name = "$initialization" + juce::String (initializationCounter++);
    const int address = compiler.getCodePosition();

    auto* entry = scopes.addSymbol (name, SK_Function, ST_Void, 0);
    entry->isExternal = false;
    entry->entryPoint = (std::uint32_t) address;
    compiler.setCallback (name, address, 0);

    // The entry gets a scope even when the produced code declares nothing, so that the symbol has
    // a localScope like the callbacks that go through closeCallback.
    scopes.pushScope();
    produceCode();
    entry->localScope = scopes.popScope();
}

antlrcpp::Any BSCodeGenerator::visitInitializationCallback (P::InitializationCallbackContext* c)
{
    currentPlace = c->getStart();
    compileInitializationEntry ([this, c] { visitCallbackBody (c->callbackBody()); });
    return {};
}

antlrcpp::Any BSCodeGenerator::visitActivateCallback (P::ActivateCallbackContext* c)
{
    CallbackSpec spec;
    spec.symbolName = spec.tableName = "$activate";
    // Names entityRackspace rather than the rackspaces mask, so entityGlobalRackspace is not among
    // the accepted owners.
    spec.allowedOwners = entityRackspace | entitySong | entityScriptlet;
    spec.ownerMessage = "Not valid in this script entity. ";
    spec.duplicateMessage = "On Activate callback already defined";
    spec.keyword = c->getStart();
    compileCallback (spec, {}, c->callbackBody());
    return {};
}

antlrcpp::Any BSCodeGenerator::visitDeactivateCallback (P::DeactivateCallbackContext* c)
{
    CallbackSpec spec;
    spec.symbolName = spec.tableName = "$deactivate";
    spec.allowedOwners = entityRackspace | entitySong | entityScriptlet;
    spec.ownerMessage = "Not valid in this script entity. ";
    spec.duplicateMessage = "On Deactivate callback already defined";
    spec.keyword = c->getStart();
    compileCallback (spec, {}, c->callbackBody());
    return {};
}

//==============================================================================
// Callbacks with fixed names.

namespace
{
    // One row for each callback whose name does not depend on anything written in the script. The
    // name serves as both symbol name and table name, so a script can hold one callback of each
    // kind.
    struct FixedCallback
    {
        const char* name;
        std::uint32_t owners;
        const char* ownerMessage;
        const char* duplicateMessage;
    };

    const FixedCallback variationCallback { "$variation", rackspaces | BSCodeGenerator::entityGigScript,
                                            "Not valid in this script entity. ", "On Variation callback already defined" };
    const FixedCallback songCallback { "$song", BSCodeGenerator::entityGigScript,
                                       "Allowed in gig script only. ", "On Song callback already defined" };
    const FixedCallback songpartCallback { "$songpart", BSCodeGenerator::entitySong | BSCodeGenerator::entityGigScript,
                                           "Not valid in this script entity. ", "On Songpart callback already defined" };
    const FixedCallback rackspaceCallback { "$rackspace", BSCodeGenerator::entityGlobalRackspace | BSCodeGenerator::entityGigScript,
                                            "Allowed in GigScript or Global Rackspace only. ", "On Rackspace callback already defined" };
    const FixedCallback deviceStatusCallback { "$devicestatus", BSCodeGenerator::entityGigScript,
                                               "Allowed in GigScript only. ", "On DeviceStatusChanged callback already defined" };
    // With allOwners the owner test is skipped, so the empty owner message is not reported.
    const FixedCallback timerTickCallback { "$timertick", allOwners, "", "On TimerTick callback already defined" };
    const FixedCallback tempoChangedCallback { "$tempochanged", rackspaces,
                                               "Allowed in rackspace script only. ", "On TempoChanged callback already defined" };
}

// Declares a local variable named spec in the function that uses it, so it can appear once per
// scope and can't be wrapped in a block. duplicatePlace is left alone, which sends duplicate
// errors to the keyword.
#define KV_FIXED_CALLBACK_SPEC(fixed, context)          \
    CallbackSpec spec;                                  \
    spec.symbolName = spec.tableName = fixed.name;      \
    spec.allowedOwners = fixed.owners;                  \
    spec.ownerMessage = fixed.ownerMessage;             \
    spec.duplicateMessage = fixed.duplicateMessage;     \
    spec.keyword = (context)->getStart();

antlrcpp::Any BSCodeGenerator::visitVariationCallback (P::VariationCallbackContext* c)
{
    KV_FIXED_CALLBACK_SPEC (variationCallback, c)
    compileCallback (spec, [this, c]
    {
        // The old value is declared before the new one. The song, songpart and rackspace callbacks
        // follow the same order, and both arguments must be Integer.
        declareCallbackArgument (c->oldVariation()->formalParameter(), ST_Integer);
        declareCallbackArgument (c->newVariation()->formalParameter(), ST_Integer);
    }, c->callbackBody());
    return {};
}

antlrcpp::Any BSCodeGenerator::visitSongCallback (P::SongCallbackContext* c)
{
    KV_FIXED_CALLBACK_SPEC (songCallback, c)
    compileCallback (spec, [this, c]
    {
        declareCallbackArgument (c->oldSong()->formalParameter(), ST_Integer);
        declareCallbackArgument (c->newSong()->formalParameter(), ST_Integer);
    }, c->callbackBody());
    return {};
}

antlrcpp::Any BSCodeGenerator::visitSongpartCallback (P::SongpartCallbackContext* c)
{
    KV_FIXED_CALLBACK_SPEC (songpartCallback, c)
    compileCallback (spec, [this, c]
    {
        declareCallbackArgument (c->oldSongpart()->formalParameter(), ST_Integer);
        declareCallbackArgument (c->newSongpart()->formalParameter(), ST_Integer);
    }, c->callbackBody());
    return {};
}

antlrcpp::Any BSCodeGenerator::visitRackspaceCallback (P::RackspaceCallbackContext* c)
{
    KV_FIXED_CALLBACK_SPEC (rackspaceCallback, c)
    compileCallback (spec, [this, c]
    {
        declareCallbackArgument (c->oldRackspace()->formalParameter(), ST_Integer);
        declareCallbackArgument (c->newRackspace()->formalParameter(), ST_Integer);
    }, c->callbackBody());
    return {};
}

antlrcpp::Any BSCodeGenerator::visitDeviceStatusChangedCallback (P::DeviceStatusChangedCallbackContext* c)
{
    KV_FIXED_CALLBACK_SPEC (deviceStatusCallback, c)
    compileCallback (spec, [this, c]
    {
        // Three arguments of three different types, so a script that swaps two of them gets a type
        // error from declareCallbackArgument rather than a wrong layout.
        declareCallbackArgument (c->deviceName()->formalParameter(), ST_String);
        declareCallbackArgument (c->deviceConnected()->formalParameter(), ST_Boolean);
        declareCallbackArgument (c->deviceReserved()->formalParameter(), ST_Integer);
    }, c->callbackBody());
    return {};
}

antlrcpp::Any BSCodeGenerator::visitTimerTickCallback (P::TimerTickCallbackContext* c)
{
    KV_FIXED_CALLBACK_SPEC (timerTickCallback, c)
    compileCallback (spec, [this, c] { declareCallbackArgument (c->msCount()->formalParameter(), ST_Double); },
                     c->callbackBody());
    return {};
}

antlrcpp::Any BSCodeGenerator::visitTempoChangedCallback (P::TempoChangedCallbackContext* c)
{
    KV_FIXED_CALLBACK_SPEC (tempoChangedCallback, c)
    compileCallback (spec, [this, c] { declareCallbackArgument (c->newValue()->formalParameter(), ST_Double); },
                     c->callbackBody());
    return {};
}

#undef KV_FIXED_CALLBACK_SPEC

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitSystemEventCallback (P::SystemEventCallbackContext* c)
{
    // The token type of the event word selects the callback's name, its owners and its argument
    // rule. Each event has its own symbol name, so one script can handle several events, but each
    // of them once.
    const auto* keyword = c->getStart();
    auto* kind = c->systemEventKind();
    const int event = kind->getStart()->getType();

    CallbackSpec spec;
    spec.keyword = keyword;
    spec.duplicatePlace = kind->getStart();
    spec.duplicateMessage = "System callback already defined for this event";

    switch (event)
    {
        case P::PlayheadStateChanged:   spec.symbolName = getSystemEventCallbackName (2); break;
        case P::TapTempo:
            spec.symbolName = getSystemEventCallbackName (3);
            spec.allowedOwners = rackspaces;
            spec.ownerMessage = "Allowed in rackspace script only. ";
            break;
        case P::GigLoaded:
            spec.symbolName = getSystemEventCallbackName (4);
            spec.allowedOwners = entityGigScript;
            spec.ownerMessage = "Allowed in gig script only. ";
            break;
        // Takes in each remaining event kind, GlobalTransposeChanged among them. An event added to
        // the grammar without a case of its own would share this name and collide with it as a
        // duplicate.
        default:                        spec.symbolName = getSystemEventCallbackName (5); break;
    }

    spec.tableName = spec.symbolName;
    auto* callback = openCallback (spec);

    // GigLoaded takes no argument and the other events need exactly one: Integer for
    // GlobalTransposeChanged, Double for the rest. A TapTempo callback with an Integer argument,
    // for instance, is reported as needing a Double.
    if (auto* argument = c->newValue())
    {
        if (event == P::GigLoaded)
            reportSemanticError ("No argument required for this event type", keyword);

        auto* p = descriptorOf (visitFormalParameter (argument->formalParameter()));

        if (event == P::GlobalTransposeChanged && p->type != ST_Integer)
            reportSemanticError ("Arg must be of type Integer", argument->getStart());

        if (event != P::GlobalTransposeChanged && p->type != ST_Double)
            reportSemanticError ("Arg must be of type Double", argument->getStart());
    }
    else if (event != P::GigLoaded)
    {
        reportSemanticError ("Argument required for this event type", keyword);
    }

    // For GigLoaded the parameter scope is empty here, and the call then does nothing.
    finishCallbackParameters();
    visitCallbackBody (c->callbackBody());
    closeCallback (callback);
    return {};
}

antlrcpp::Any BSCodeGenerator::visitBeatChangedCallback (P::BeatChangedCallbackContext* c)
{
    const bool synced = c->Synced() != nullptr;

    CallbackSpec spec;
    // The synced and plain forms have different names and so do not count as duplicates of each
    // other; a script may define both.
    spec.symbolName = spec.tableName = synced ? "$beatchangedsynced" : "$beatchanged";
    spec.allowedOwners = rackspaces | entitySong | entityGigScript;
    spec.ownerMessage = "Not valid in this script entity. ";
    spec.duplicateMessage = juce::String ("On BeatChanged ") + (synced ? "Synced " : "") + "block already defined";
    spec.keyword = c->getStart();

    compileCallback (spec, [this, c]
    {
        declareCallbackArgument (c->newBarNumber()->formalParameter(), ST_Integer);
        declareCallbackArgument (c->newBeatNumber()->formalParameter(), ST_Integer);

        // The tick number is optional in the script but not in the layout. When it is left out, a
        // hidden Integer takes the third place, so both forms have three Integer parameters.
        if (auto* tick = c->newTickNumber())
            declareCallbackArgument (tick->formalParameter(), ST_Integer);
        else
            declareHiddenParameter ("$$TickNumber", ST_Integer);
    }, c->callbackBody());
    return {};
}

antlrcpp::Any BSCodeGenerator::visitKeystrokesCallback (P::KeystrokesCallbackContext* c)
{
    const auto key = stripQuotes (textOf (c->keySequence));

    CallbackSpec spec;
    // The key text is part of the name, so the duplicate check works per key sequence and a script
    // can have many keystroke callbacks.
    spec.symbolName = spec.tableName = "$keystroke_" + key;
    spec.allowedOwners = entityGigScript;
    spec.ownerMessage = "Allowed in gig script only. ";
    spec.duplicateMessage = "On KeyStroke callback already defined for this string";
    spec.keyword = c->getStart();
    spec.duplicatePlace = c->keySequence;
    compileCallback (spec, {}, c->callbackBody());

    if (c->Description() != nullptr && c->descriptionText != nullptr)
    {
        // Trimmed before the checks, so a description of blanks alone counts as empty and
        // surrounding blanks do not use up the limit. Exactly 50 characters still pass; 51 are
        // reported.
        auto description = stripQuotes (textOf (c->descriptionText)).trim();

        if (description.length() > 50)
            reportSemanticError ("Description too long (" + juce::String (50) + ") maximum", c->descriptionText);

        if (description.isEmpty())
            reportSemanticError ("Empty description not allowed.", c->descriptionText);

        // The menu marker is added after the length check, so it does not count towards the 50
        // characters. The stored text can therefore be longer than the limit.
        if (c->Menu() != nullptr)
            description << "$$$unem$$$";

        // Tested before the description is stored below. The other way round the key would already
        // be present and would not enter keystrokeOrder, which keeps the keys in the order they
        // were first described.
        if (! keystrokeDescriptions.contains (key))
            keystrokeOrder.add (key);

        keystrokeDescriptions.set (key, description);
    }

    return {};
}

//==============================================================================
// Callbacks bound to named global objects.

SymbolInfo* BSCodeGenerator::findGlobalTarget (const juce::String& name, const juce::String& what, const antlr4::Token* place)
{
    // The text in what only shapes the messages; checking the object's type is left to the caller.
    // Both this method and its callers use the symbol straight after the checks, so they depend on
    // reportSemanticError not returning.
    auto* symbol = scopes.lookup (name);

    if (symbol == nullptr)
        reportSemanticError (what + " '" + name + "' not declared", place);

    if (! isGlobal (*symbol))
        reportSemanticError (what + " '" + name + "' must be a global", place);

    return symbol;
}

antlrcpp::Any BSCodeGenerator::visitGeneratorRunningCallback (P::GeneratorRunningCallbackContext* c)
{
    const auto* nameToken = c->generatorName()->getStart();
    const auto g = textOf (nameToken);
    auto* generator = findGlobalTarget (g, "Generator", nameToken);

    // Accepts a span of SymbolType values rather than a list, so it depends on the numeric order
    // of that enumeration. Reordering the types or placing another type inside the span changes
    // what counts as a generator.
    if (! isTypeBetween ((int) generator->type, ST_RampGenerator, ST_LFO))
        reportSemanticError (g + "'is not a generator type", nameToken);

    CallbackSpec spec;
    // The number selects the callback kind: 15 here and 16 for the end of a cycle. That keeps the
    // two callbacks for one generator apart in both tables.
    spec.tableName = makeCallbackFunctionName (g, 15);
    spec.symbolName = "$" + spec.tableName;
    spec.duplicateMessage = "On GeneratorRunning already defined for this generator";
    spec.keyword = c->getStart();
    spec.duplicatePlace = nameToken;

    compileCallback (spec, [this, c]
    {
        // The first argument is Integer and the second Double. The end-of-cycle callback takes the
        // Integer one alone.
        declareCallbackArgument (c->timeX()->formalParameter(), ST_Integer);
        declareCallbackArgument (c->timeY()->formalParameter(), ST_Double);
    }, c->callbackBody());
    return {};
}

antlrcpp::Any BSCodeGenerator::visitGeneratorEndCycleCallback (P::GeneratorEndCycleCallbackContext* c)
{
    const auto* nameToken = c->generatorName()->getStart();
    const auto g = textOf (nameToken);
    auto* generator = findGlobalTarget (g, "Generator", nameToken);

    if (! isTypeBetween ((int) generator->type, ST_RampGenerator, ST_LFO))
        reportSemanticError (g + "'is not a generator type", nameToken);

    CallbackSpec spec;
    spec.tableName = makeCallbackFunctionName (g, 16);
    spec.symbolName = "$" + spec.tableName;
    spec.duplicateMessage = "On GeneratorEndCycle already defined for this generator";
    spec.keyword = c->getStart();
    spec.duplicatePlace = nameToken;

    compileCallback (spec, [this, c] { declareCallbackArgument (c->timeX()->formalParameter(), ST_Integer); },
                     c->callbackBody());
    return {};
}

// Binds one body to a list of widgets. The body is compiled once, and each widget gets its own
// symbol and table entry that lead to the same address.
antlrcpp::Any BSCodeGenerator::visitWidgetChangeCallback (P::WidgetChangeCallbackContext* c)
{
    requireOwner (rackspaces, "Allowed in rackspace script only. ", c->getStart());

    auto* list = c->widgetIdentifierList();
    const auto names = visitWidgetIdentifierList (list).as<std::vector<juce::String>>();

    // All the widgets are checked before any symbol or code is made for them.
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto* widget = findGlobalTarget (names[i], "Widget", list->getStart());

        if (widget->type != ST_Widget)
            reportSemanticError (names[i] + "'is not a widget type", list->getStart());

        // Records the widget's position in this list. With three widgets the values are 0, 1 and
        // 2, matching the Integer index argument that the callback declares.
        widget->auxIndex = (int) i;
    }

    // Read before the loop because the body is emitted in its first pass. Asking again in a later
    // pass would give the position behind the body.
    const int address = compiler.getCodePosition();

    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto tableName = makeCallbackFunctionName (names[i], 14);

        // Also catches a widget named twice in the same list, since the first mention has already
        // added its symbol by the time the second is reached.
        if (currentScope().lookup ("$" + tableName) != nullptr)
            reportSemanticError ("On WidgetValueChanged already defined for this widget: " + names[i], list->getStart());

        auto* callback = scopes.addSymbol ("$" + tableName, SK_Function, ST_Void, 0);
        callback->entryPoint = (std::uint32_t) address;
        compiler.setCallback (tableName, address, 0);

        // Later widgets need only the symbol and the table entry made above. The first pass has
        // closed its parameter scope again, so these symbols land in the same outer scope as the
        // first.
        if (i > 0)
            continue;

        // Opens the parameter scope by hand, as openCallback is not used here; closeCallback at
        // the end of this pass removes it.
        scopes.pushScope();

        if (auto* info = c->widgetInfo())
        {
            auto* widgetArg = descriptorOf (visitFormalParameter (info->widgetArg->formalParameter()));
            auto* indexArg = descriptorOf (visitFormalParameter (info->indexArg->formalParameter()));

            if (widgetArg->type != ST_Widget)
                reportSemanticError ("Expected " + getSymbolTypeName (ST_Widget) + " type", info->getStart());

            if (indexArg->type != ST_Integer)
                reportSemanticError ("Expected " + getSymbolTypeName (ST_Integer) + " type", info->getStart());
        }
        else
        {
            // The widget and its index come before the new value in the long form, so the hidden
            // pair is declared first here as well. Either way the layout is widget, index, value.
            declareHiddenParameter ("$$widgetRef", ST_Widget);
            declareHiddenParameter ("$$widgetIndex", ST_Integer);
        }

        declareCallbackArgument (c->newValue()->formalParameter(), ST_Double);
        finishCallbackParameters();
        visitCallbackBody (c->callbackBody());
        closeCallback (callback);
    }

    return {};
}

antlrcpp::Any BSCodeGenerator::visitPluginParameterChangeCallback (P::PluginParameterChangeCallbackContext* c)
{
    // Checked ahead of the lookup, so a script of the wrong kind gets the owner message rather
    // than a complaint about an undeclared plugin. The spec below therefore carries no owner mask.
    requireOwner (rackspaces, "Allowed in rackspace script only. ", c->getStart());

    const auto* nameToken = c->pluginObjectName()->getStart();
    const auto p = textOf (nameToken);
    auto* block = findGlobalTarget (p, "Plugin", nameToken);
    const auto t = block->type;

    // An explicit list of the block types accepted here. A new kind of block is rejected until it
    // is added.
    if (t != ST_MidiInBlock && t != ST_MidiOutBlock && t != ST_PluginBlock && t != ST_AudioMixerBlock
         && t != ST_StreamingFilePlayerBlock)
        reportSemanticError (p + "'is not a plugin type", nameToken);

    CallbackSpec spec;
    spec.tableName = makeCallbackFunctionName (p, 13);
    spec.symbolName = "$" + spec.tableName;
    spec.duplicateMessage = "On Change callback already defined for this plugin";
    spec.keyword = c->getStart();
    spec.duplicatePlace = nameToken;

    compileCallback (spec, [this, c]
    {
        declareCallbackArgument (c->parameterNumber()->formalParameter(), ST_Integer);
        declareCallbackArgument (c->parameterValue()->formalParameter(), ST_Double);
    }, c->callbackBody());
    return {};
}

// Like the widget callback, this compiles one body for a list of parameters, but the names come
// from a matching list, all parameters must share one type, and each also gets an initialization
// entry that passes on its index.
antlrcpp::Any BSCodeGenerator::visitScriptletParameterChangeCallback (P::ScriptletParameterChangeCallbackContext* c)
{
    requireOwner (entityScriptlet, "Allowed in scriptlet plugin only. ", c->getStart());

    auto* list = c->matchingParameterIdentifierList();
    const auto names = visitMatchingParameterIdentifierList (list).as<std::vector<juce::String>>();
    SymbolType commonType = ST_Void;
    juce::Array<SymbolInfo*> parameters;

    for (size_t i = 0; i < names.size(); ++i)
    {
        auto* parameter = findGlobalTarget (names[i], "Parameter", list->getStart());

        if (! isPluginParameterType ((int) parameter->type))
            reportSemanticError (names[i] + " is not a parameter", list->getStart());

        parameter->auxIndex = (int) i;

        // The first parameter sets the type for the list. The body has a single formal parameter
        // that stands for whichever parameter changed, so mixed types could not be described by
        // it.
        if (i == 0)
            commonType = parameter->type;
        else if (parameter->type != commonType)
            reportSemanticError ("All parameters must have the same type", list->getStart());

        parameters.add (parameter);
    }

    const int address = compiler.getCodePosition();
    auto& records = ParameterDeclarationTable::getInstance();

    for (int k = 0; k < parameters.size(); ++k)
    {
        const int n = parameters[k]->parameterTableIndex;
        // Built from the parameter's table index instead of its script name, so the duplicate
        // check works per table entry. Index 4, for example, gives a name starting with
        // "$Param_4_".
        const auto name = "$Param_" + juce::String (n) + "_" + getCallbackKindName (13);

        if (currentScope().lookup (name) != nullptr)
            reportSemanticError ("On ParameterValueChanged callback already defined for this parameter", list->getStart());

        auto* callback = scopes.addSymbol (name, SK_Function, ST_Void, 0);
        callback->entryPoint = (std::uint32_t) address;
        compiler.setCallback (name, address, 0);

        // Guards the write into the shared declaration table: an index that is negative or past
        // the end leaves the table untouched, while the callback itself is still registered.
        if (juce::isPositiveAndBelow (n, records.size()))
            records[n].callbackAddress = address;

        if (k == 0)
        {
            scopes.pushScope();

            if (auto* info = c->scriptletParameterInfo())
            {
                auto* parameterArg = descriptorOf (visitFormalParameter (info->parameterArg->formalParameter()));
                auto* indexArg = descriptorOf (visitFormalParameter (info->indexArg->formalParameter()));

                if (! isPluginParameterType ((int) parameterArg->type))
                    reportSemanticError ("Expected parameter type", info->getStart());

                // Being some parameter type is not enough; the declared type must equal that of
                // the bound parameters, because the same body runs for each of them.
                if (parameterArg->type != commonType)
                    reportSemanticError ("Formal parameter type does not match bound parameters", info->getStart());

                if (indexArg->type != ST_Integer)
                    reportSemanticError ("Expected " + getSymbolTypeName (ST_Integer) + " type", info->getStart());
            }
            else
            {
                // The hidden reference takes the common type of the list, so the short form has
                // the same layout as a written parameter and index.
                declareHiddenParameter ("$parameterRef", commonType);
                declareHiddenParameter ("$$ParameterIndex", ST_Integer);
            }

            finishCallbackParameters();
            visitCallbackBody (c->callbackBody());
            closeCallback (callback);
        }

        // Runs after the first pass has emitted the body and closed its scope. Earlier, this code
        // would sit at the address already registered for the callback, and its symbol would land
        // in the parameter scope.
        compileInitializationEntry ([this, n, k]
        {
            // Pushes the table index first and the list position second. Parameters with table
            // indexes 4, 7 and 9 lead to three entries that push 4 and 0, 7 and 1, and 9 and 2.
            compiler.emit (KVOpcode::PushInt, { n });
            compiler.emit (KVOpcode::PushInt, { k });
            compiler.emit (KVOpcode::AssignCallbackIndexToParameter);
            compiler.emit (KVOpcode::Stop);
        });
    }

    return {};
}

antlrcpp::Any BSCodeGenerator::visitScriptletEnabledCallback (P::ScriptletEnabledCallbackContext* c)
{
    CallbackSpec spec;
    spec.symbolName = spec.tableName = "$scriptletenabled";
    spec.allowedOwners = entityScriptlet;
    spec.ownerMessage = "Allowed in scriptlet plugin only. ";
    spec.duplicateMessage = "On ScriptletEnabled already defined";
    spec.keyword = c->getStart();
    compileCallback (spec, {}, c->callbackBody());
    return {};
}

// Binds one body to several OSC addresses in the way of the widget callback: the first address
// compiles the body, and the others only add a symbol and a table entry for the same code.
antlrcpp::Any BSCodeGenerator::visitOscEventCallback (P::OscEventCallbackContext* c)
{
    auto* list = c->oscAddressList();
    const auto addresses = visitOscAddressList (list).as<std::vector<juce::String>>();
    // Used in step with addresses to place an error at the right item, so both must have the same
    // order and length.
    const auto items = list->oscAddressItem();
    const int address = compiler.getCodePosition();

    for (size_t k = 0; k < addresses.size(); ++k)
    {
        const auto tableName = "OscMessageReceived$" + addresses[k];

        if (currentScope().lookup ("$" + tableName) != nullptr)
            reportSemanticError ("On OscMessageReceived callback already exists for this OSC address: " + addresses[k],
                                 items[k]->getStart());

        auto* callback = scopes.addSymbol ("$" + tableName, SK_Function, ST_Void, 0);
        callback->entryPoint = (std::uint32_t) address;
        // The position in the address list travels as the entry's extra data. It corresponds to
        // the Integer index argument, so no field on a global object is needed as it is for
        // widgets.
        compiler.setCallback (tableName, address, (int) k);

        if (k > 0)
            continue;

        scopes.pushScope();

        // The index comes before the message and is declared even when the script omits it, which
        // keeps the message in second place.
        if (c->indexArg != nullptr)
            declareCallbackArgument (c->indexArg->formalParameter(), ST_Integer);
        else
            declareHiddenParameter ("$$OSCIndex", ST_Integer);

        auto* messageContext = c->oscMessageArg();
        auto* message = descriptorOf (visitFormalParameter (messageContext->formalParameter()));

        // ST_Dynamic alone says too little, as the actual type is given by typeSymbol. The null
        // test has to come before the name is read.
        if (message->type != ST_Dynamic || message->typeSymbol == nullptr || message->typeSymbol->name != "OSCMessage")
            reportSemanticError ("Expected OSCMessage type", messageContext->getStart());

        finishCallbackParameters();
        visitCallbackBody (c->callbackBody());
        closeCallback (callback);
    }

    return {};
}

//==============================================================================
// MIDI event callbacks.

namespace
{
    // The code goes into the callback's name and selects the row of the claimed-value table;
    // argumentType is what the script's formal parameter must have.
    struct MidiEventKind
    {
        int code;
        SymbolType argumentType;
    };

    MidiEventKind getMidiEventKind (size_t tokenType)
    {
        using P = BSCodeGenerator::P;

        switch (tokenType)
        {
            case P::NoteEvent:          return { 3, ST_Note };
            case P::NoteOnEvent:        return { 4, ST_Note };
            case P::NoteOffEvent:       return { 5, ST_Note };
            case P::PitchBendEvent:     return { 6, ST_PitchBend };
            case P::ControlChangeEvent: return { 7, ST_ControlChange };
            case P::AftertouchEvent:    return { 8, ST_AfterTouch };
            case P::PolytouchEvent:     return { 9, ST_PolyTouch };
            case P::ProgramChangeEvent: return { 10, ST_ProgramChange };
            case P::MidiEvent:          return { 11, ST_MidiMessage };
            // Any token not listed above is treated as the sysex event, so a new event kind in the
            // grammar needs its own case.
            default:                    return { 12, ST_SysexMessage };
        }
    }

    // True for the kinds whose events carry a number from 0 to 127 that a script can filter on:
    // the three note kinds, control change and polytouch. The other kinds take no constraint and
    // claim no values.
    bool hasValueRow (int kind) noexcept      { return kind == 3 || kind == 4 || kind == 5 || kind == 7 || kind == 9; }

    // Call it only for kinds accepted by hasValueRow. The default branch is meant for polytouch,
    // kind 9, and any other kind would silently share its row.
    int getValueRow (int kind) noexcept
    {
        switch (kind)
        {
            case 3: return 0;
            case 4: return 1;
            case 5: return 2;
            case 7: return 3;
            default: return 4;
        }
    }
}

juce::String BSCodeGenerator::resolveMidiEventSource (P::MidiEventCallbackContext* c, const antlr4::Token* keyword)
{
    // Without a FROM clause the source is the object named "this", which is accepted in scriptlets
    // only. The other script entities must name their source.
    juce::String source ("this");
    const antlr4::Token* sourcePlace = keyword;

    if (auto* from = c->midiObjectName())
    {
        requireOwner (rackspaces | entitySong | entityGigScript,
                      juce::String ("Not valid in this script entity. ") + "An explicit plugin name is not allowed here", keyword);
        source = textOf (from->getStart());
        sourcePlace = from->getStart();
    }
    else
    {
        requireOwner (entityScriptlet, juce::String ("Allowed in scriptlet plugin only. ") + "You must define a FROM <blockname>",
                      keyword);
    }

    auto* symbol = scopes.lookup (source);

    if (symbol == nullptr)
        reportSemanticError (source + " not declared", sourcePlace);

    if (! isGlobal (*symbol))
        reportSemanticError (source + " must be defined as a global variable", sourcePlace);

    // A second owner check, this time by the type of the source. A gig script that names a MIDI in
    // block passes the first check but stops here, as that type is limited to rackspace scripts.
    switch (symbol->type)
    {
        case ST_ScriptBlock:    requireOwner (entityScriptlet, "Allowed in scriptlet plugin only. ", keyword); break;
        case ST_MidiInBlock:    requireOwner (rackspaces, "Allowed in rackspace script only. ", sourcePlace); break;
        case ST_MidiInDevice:   requireOwner (entityScriptlet | entityGigScript, "Not valid in this script entity. ", keyword); break;
        default:                reportSemanticError (source + " cannot be used in this context", sourcePlace);
    }

    return source;
}

// Marks a value as taken for this source and kind. The table is flat with 128 places per row, so
// control change 64 is 3 * 128 + 64 = 448. The value must lie in 0 to 127; 128 would fall into the
// next row.
void BSCodeGenerator::claimValue (const juce::String& source, int kind, int value)
{
    getEventRangeTable (source)[(size_t) (getValueRow (kind) * 128 + value)] = 1;
}

// Returns the suffix for the callback's name and records which values it handles. Without a
// constraint the suffix is empty and the callback takes whatever is still free, so a constrained
// callback must come before the general one for the same source and kind.
juce::String BSCodeGenerator::claimMidiCallbackValues (P::ConstrainToRangeOrSequenceContext* constraint,
                                                       const juce::String& source, int kind, const antlr4::Token* keyword)
{
    if (constraint != nullptr)
        return compileMidiConstraint (constraint, source, kind);

    if (! hasValueRow (kind))
        return {};

    int claimed = 0;

    for (int v = 0; v < 128; ++v)
    {
        // Values claimed by earlier constrained callbacks are passed over without an error, which
        // lets a general callback serve as the fallback for the rest.
        if (! isEventRangeUsed (source, kind, v, v))
        {
            claimValue (source, kind, v);
            ++claimed;
        }
    }

    if (claimed == 0)
        reportWarning ("This callback will never be triggered", keyword);
    else if (claimed < 127)
        reportWarning ("This callback will only be triggered for some events", keyword);

    return {};
}

// Claims each value named in the constraint and lists them in the suffix. The items 36 and 40 to
// 42 give "%s_36_40_41_42", so callbacks for different values of one source and kind get different
// names.
juce::String BSCodeGenerator::compileMidiConstraint (P::ConstrainToRangeOrSequenceContext* constraint,
                                                     const juce::String& source, int kind)
{
    const auto* matching = constraint->getStart();

    if (! hasValueRow (kind))
        reportSemanticError ("Constraint not allowed for this event kind", matching);

    juce::StringArray values;
    auto overlaps = [&] (int low, int high, const antlr4::Token* place)
    {
        // The entire range is tested before any of it is claimed, otherwise a range would collide
        // with its own values. Claims take effect item by item, so 60 to 64 followed by 62 in one
        // constraint is reported too.
        if (isEventRangeUsed (source, kind, low, high))
            reportSemanticError ("Callback range overlaps a previously defined callback range", place);

        for (int v = low; v <= high; ++v)
        {
            claimValue (source, kind, v);
            values.add (juce::String (v));
        }
    };

    // Has to run before overlaps, which uses the value as an index into the claimed-value table.
    auto checkLimits = [&] (int v)
    {
        if (! juce::isPositiveAndBelow (v, 128))
            reportSemanticError ("Max value must be between 0 and 127", matching);
    };

    for (auto* item : constraint->constrainItem())
    {
        if (item->single != nullptr)
        {
            const int v = visitMidiNoteNameOrInteger (item->single).as<int>();
            checkLimits (v);
            overlaps (v, v, item->getStart());
        }
        else if (item->low != nullptr)
        {
            const int low = visitMidiNoteNameOrInteger (item->low).as<int>();
            const int high = visitMidiNoteNameOrInteger (item->high).as<int>();

            // Equal ends are accepted and claim a single value. Testing the order first means that
            // a reversed range is reported as such, even when one end is also out of limits.
            if (high < low)
                reportSemanticError ("Invalid range - left value must be lower than right value", item->low->getStart());

            checkLimits (low);
            checkLimits (high);
            overlaps (low, high, item->getStart());
        }
        else
        {
            const auto* aliasToken = item->getStart();

            if (kind != 7)
                reportSemanticError ("Rig Manager alias can only be used with Control Change callbacks", aliasToken);

            const auto alias = stripQuotes (textOf (aliasToken));
            // The lookup function may be unset, in which case a default RigControlAlias goes
            // through the same status checks.
            const auto found = controlAliasLookup ? controlAliasLookup (alias) : RigControlAlias();

            if (found.status == RigControlAlias::notDefined)
                reportSemanticError ("This alias is not defined as a control in the Rig Manager", aliasToken);

            if (found.status == RigControlAlias::itemMissing)
                reportSemanticError ("Internal error - item not found although alias exists - please contact the developers",
                                     aliasToken);

            // The status byte is the lowest byte of the stored message. Its upper four bits must
            // be 0xB0, the MIDI Control Change status, while the lower four, the channel, are
            // ignored.
            const int status = found.storedMessage & 0xff;

            if (found.storedMessage <= 0 || (status & 0xf0) != 0xb0)
                reportSemanticError ("This alias does not represent a Control Change message", aliasToken);

            // The controller number is the second byte. A stored 0x40B0 has status 0xB0 and
            // controller 0x40, which is 64. The mask keeps it within 0 to 127, so checkLimits is
            // not needed.
            const int controller = (found.storedMessage >> 8) & 0x7f;
            overlaps (controller, controller, aliasToken);
        }
    }

    return "%s_" + values.joinIntoString ("_");
}

antlrcpp::Any BSCodeGenerator::visitMidiNoteNameOrInteger (P::MidiNoteNameOrIntegerContext* c)
{
    return evaluateConstantInteger (c->constantInteger());
}

antlrcpp::Any BSCodeGenerator::visitMidiEventCallback (P::MidiEventCallbackContext* c)
{
    auto* kindContext = c->midiEventKind();
    const auto* keyword = kindContext->getStart();
    const auto kind = getMidiEventKind (keyword->getType());

    // These steps build on each other: the source must be valid before values are claimed under
    // its name, and the claim yields the suffix needed for the callback's name. openCallback can
    // run only after that.
    const auto source = resolveMidiEventSource (c, keyword);
    const auto suffix = claimMidiCallbackValues (c->constrainToRangeOrSequence(), source, kind.code, keyword);
    const auto name = "$" + makeCallbackFunctionName (source, kind.code) + suffix;

    CallbackSpec spec;
    spec.symbolName = spec.tableName = name;
    spec.duplicateMessage = "On MidiEvent callback already defined for this plugin and event kind";
    spec.keyword = keyword;

    // A duplicate error points at the source name if there is one, and otherwise at the closing
    // parenthesis.
    if (auto* from = c->midiObjectName())
        spec.duplicatePlace = from->getStart();
    else
        spec.duplicatePlace = c->RightParen()->getSymbol();

    auto* callback = openCallback (spec);
    auto* argument = descriptorOf (visitFormalParameter (c->midiMessageArg()->formalParameter()));

    // The formal parameter's type must match the event word exactly, so a control change event
    // can't be received in a note variable.
    if (argument->type != kind.argumentType)
        reportSemanticError ("Actual type: '" + argument->getTypeName() + "' doesn't match event definition: " + textOf (keyword),
                             keyword);

    finishCallbackParameters();
    visitCallbackBody (c->callbackBody());
    closeCallback (callback);
    return {};
}

//==============================================================================
// Timeline callbacks.

antlrcpp::Any BSCodeGenerator::visitTimelineCallback (P::TimelineCallbackContext* c)
{
    // Opens the callback by hand because the body is compiled by compileTimelineBody, which adds
    // the dispatch to the timeline entries, and not by visitCallbackBody.
    auto* body = c->timelineCallbackBody();

    CallbackSpec spec;
    spec.symbolName = spec.tableName = "$timeline";
    spec.duplicateMessage = "On Timeline callback already defined";
    spec.keyword = c->getStart();
    spec.duplicatePlace = body->getStart();

    auto* callback = openCallback (spec);
    // Declared first and always hidden. compileTimelineBody finds it by this exact name and uses
    // its value to choose the group of statements to run.
    declareHiddenParameter ("$$MachineAddress", ST_Integer);

    // Bar, beat and tick can each be left out on their own. A hidden Integer fills each gap, so
    // the layout is four Integers in every form.
    if (auto* bar = c->newBarNumber())
        declareCallbackArgument (bar->formalParameter(), ST_Integer);
    else
        declareHiddenParameter ("$$BarNumber", ST_Integer);

    if (auto* beat = c->newBeatNumber())
        declareCallbackArgument (beat->formalParameter(), ST_Integer);
    else
        declareHiddenParameter ("$$BeatNumber", ST_Integer);

    if (auto* tick = c->newTickNumber())
        declareCallbackArgument (tick->formalParameter(), ST_Integer);
    else
        declareHiddenParameter ("$$TickNumber", ST_Integer);

    finishCallbackParameters();
    compileTimelineBody (body);
    closeCallback (callback);
    return {};
}

antlrcpp::Any BSCodeGenerator::visitTimelineCallbackBody (P::TimelineCallbackBodyContext* c)
{
    compileTimelineBody (c);
    return {};
}

// Lays out the code as prolog, dispatch, one block per group of entries, then epilog. A call runs
// the prolog, at most one group and the epilog. A second table entry behind the callback creates
// the timeline.
void BSCodeGenerator::compileTimelineBody (P::TimelineCallbackBodyContext* c)
{
    auto& locals = scopes.pushScope();
    const int enter = compiler.emit (KVOpcode::Enter, { -1 });

    for (auto* d : c->declarations())
        visit (d);

    compiler.emitScopeAllocation (locals);

    if (auto* prolog = c->timelineProlog())
        visitStatements (prolog->statements());

    // Collects the jumps that lead to the epilog, whose address is unknown until all the groups
    // are compiled.
    std::vector<int> jumps;

    if (auto* machineAddress = scopes.lookup ("$$MachineAddress"))
    {
        compiler.emit (KVOpcode::PushLocalVariableAddress, { machineAddress->getAddress() });
        compiler.emit (KVOpcode::DerefIntSizeValue);
    }

    // An address other than -1 is that of the group to run. For -1, execution goes on to the Jump
    // below, which passes over all the groups to the epilog, so the two instructions must stay
    // next to each other.
    compiler.emit (KVOpcode::PopJumpIfNotMinusOne);
    jumps.push_back (compiler.emit (KVOpcode::Jump, { -1 }));

    KVTimeline timeline;

    for (auto* group : c->timelineEntries())
    {
        const int groupAddress = compiler.getCodePosition();
        visitStatements (group->statements());
        // Keeps a finished group from running into the next one.
        jumps.push_back (compiler.emit (KVOpcode::Jump, { -1 }));

        // The entries of a group share its code: the statements are compiled once and each entry
        // stores the same address.
        for (auto* entry : group->timelineEntryList()->timelineEntry())
        {
            // Read as 64-bit numbers so that an oversized bar is caught by the limits below
            // instead of first wrapping into the valid range.
            const auto bar = textOf (entry->bar).getLargeIntValue();
            const auto beat = textOf (entry->beat).getLargeIntValue();

            if (bar < 1 || bar > 999999)
                reportSemanticError ("Invalid bar number", entry->bar);

            if (beat < 1 || beat > 99)
                reportSemanticError ("Invalid beat number", entry->beat);

            // Unique because a beat lies between 1 and 99: 1:99 gives 198 and 2:1 gives 199. The
            // largest key, 999999 * 99 + 99 = 99000000, fits in an int. Raising the beat limit
            // means changing the factor too.
            const int key = (int) (bar * 99 + beat);

            // Covers the whole callback, not just the current group, so one time can't lead to two
            // different groups.
            if (timeline.indexOf (key) >= 0)
                reportSemanticError ("This time already defined", entry->beat);

            const KVBeat position (key, (int) bar, (int) beat);
            const int index = timeline.addEvent (position);
            auto* action = new KVScriptAction();
            action->codeAddress = groupAddress;
            timeline.events[index]->actions.add (action);
        }
    }

    // Must come before the epilog is compiled, as the current position is the epilog's start.
    // Without an epilog the jumps land on the scope release, so the frame is still cleaned up.
    for (auto jump : jumps)
        compiler.patchWord (Compiler::operandOffset (jump), compiler.getCodePosition());

    if (auto* epilog = c->timelineEpilog())
        visitStatements (epilog->statements());

    compiler.emitScopeRelease (locals);
    const int localBytes = locals.allocatedSize;
    compiler.patchWord (Compiler::operandOffset (enter), localBytes);
    compiler.emit (KVOpcode::Leave, { localBytes });
    compiler.emit (KVOpcode::Stop);
    scopes.popScope();

    // Registered behind the Stop above, so the callback does not run into it. It gets only a table
    // entry, with no symbol and no scope.
    compiler.setCallback ("$timelineInit", compiler.getCodePosition(), 0);
    // The operands are the every-beat flag, the number of events, and then a time and a code
    // address for each event. Two events make six operands, and the count must match the pairs
    // that follow.
    std::vector<std::int32_t> operands { c->EveryBeat() != nullptr ? 1 : 0, timeline.events.size() };

    for (auto* event : timeline.events)
    {
        operands.push_back (event->time);
        // The cast holds because the loop above gives each event a KVScriptAction, and the ban on
        // repeated times means one entry per event.
        operands.push_back (static_cast<KVScriptAction*> (event->actions.getFirst())->codeAddress);
    }

    compiler.emit (KVOpcode::CreateTimeline, operands);
    compiler.emit (KVOpcode::Stop);
}
