// Literals, named constants and compile-time constant values.
#include "script/compiler/BSCodeGenerator.h"
#include "base/MusicalText.h"

namespace
{
    // ANTLR hands text out as UTF-8, so fromUTF8 is needed to keep non-ASCII characters intact.
    // The temporary std::string lives until the end of the full expression, long enough for the
    // copy.
    juce::String textOf (antlr4::tree::TerminalNode* node)
    {
        return juce::String::fromUTF8 (node->getText().c_str());
    }

    // For a rule context, getText joins the texts of the tokens below it, so anything the lexer
    // skipped between them is absent from the result.
    juce::String textOf (antlr4::ParserRuleContext* context)
    {
        return juce::String::fromUTF8 (context->getText().c_str());
    }
}

// Saturates instead of wrapping: 2147483648 and 0xFFFFFFFF both give 2147483647. The result is
// never negative, because a sign is applied by visitCompileTimeConstantValue, and negating it
// therefore cannot overflow.
int BSCodeGenerator::parseIntegerLiteral (const juce::String& text) const
{
    constexpr std::int64_t maxValue = 0x7fffffff;
    std::int64_t value = 0;

    if (text.startsWith ("0x"))
    {
        for (auto c : text.substring (2))
        {
            value = value * 16 + juce::CharacterFunctions::getHexDigitValue (c);

            // Testing after each digit keeps value within 31 bits before the next multiplication,
            // so even a very long literal cannot overflow the 64-bit accumulator.
            if (value > maxValue)
                return (int) maxValue;
        }

        return (int) value;
    }

    // Decimal literals beyond the 32-bit range saturate as well.
    for (auto c : text)
    {
        value = value * 10 + (c - '0');

        if (value > maxValue)
            return (int) maxValue;
    }

    return (int) value;
}

// Works on the raw token, delimiters included, and must run before stripQuotes, as both callers
// do.
juce::String BSCodeGenerator::unescapeStringLiteral (const juce::String& tokenText)
{
    // Cuts two of the three brackets at each end, so <<<abc>>> becomes <abc>. The one left on each
    // side stands where a quote would, for stripQuotes to deal with. Backslashes in this form stay
    // as written.
    if (tokenText.startsWith ("<<<") && tokenText.endsWith (">>>"))
        return tokenText.substring (2, tokenText.length() - 2);

    return tokenText.replace ("\\\\", "\\");
}

// Needs a note of 0 or more, since it indexes the table with the remainder. Octaves start at -2:
// 60 gives 60 / 12 - 2 = 3, so "C3"; 0 gives "C-2" and 127 gives "G8".
juce::String BSCodeGenerator::makeNoteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}

int BSCodeGenerator::getNoteNumber (const antlr4::Token* token)
{
    const int note = parseMidiNoteName (juce::String::fromUTF8 (token->getText().c_str()));

    // Accepts 0 to 127 inclusive.
    if (! juce::isPositiveAndBelow (note, 128))
        reportSemanticError ("Note is outside the available MIDI range", token);

    return note;
}

// The descriptor is handed over as a unique_ptr, so callers keep only a raw pointer and must not
// delete it. It has no name and is not added to any scope.
SymbolInfo* BSCodeGenerator::makeConstantDescriptor (SymbolType type)
{
    return compiler.registerTemporary (std::make_unique<SymbolInfo> (juce::String(), SK_Constant, type, 0));
}

//==============================================================================
antlrcpp::Any BSCodeGenerator::visitConstantValue (P::ConstantValueContext* c)
{
    SymbolInfo* d = nullptr;

    if (auto* t = c->Floating())
    {
        d = makeConstantDescriptor (ST_Double);
        d->value.doubleValue = textOf (t).getDoubleValue();
        compiler.emitPushDouble (d->value.doubleValue);
    }
    else if (auto* t = c->Integer())
    {
        d = makeConstantDescriptor (ST_Integer);
        d->value.intValue = parseIntegerLiteral (textOf (t));
        compiler.emit (KVOpcode::PushInt, { d->value.intValue });
    }
    else if (auto* t = c->StringConstant())
    {
        d = makeConstantDescriptor (ST_String);
        d->value.stringValue = stripQuotes (unescapeStringLiteral (textOf (t)));
        compiler.emitPushString (d->value.stringValue);
    }
    else if (auto* t = c->SysexConstant())
    {
        d = makeConstantDescriptor (ST_SysexMessage);
        // Reduces the literal to bare upper-case digits, so "#f0 7e f7#" becomes "F07EF7".
        d->value.stringValue = textOf (t).removeCharacters ("# \t\n\r").toUpperCase();
        compiler.emitPushString (d->value.stringValue);
        // The conversion works on the string just pushed, so it has to follow emitPushString.
        compiler.emit (KVOpcode::ConvertSysexConstantToSysexObject, { 1 });
    }
    else if (auto* osc = c->oscAddressConstant())
    {
        d = makeConstantDescriptor (ST_OSCAddress);
        d->value.stringValue = textOf (osc);
        compiler.emitPushString (d->value.stringValue);
    }
    else if (c->emptyArray() != nullptr)
    {
        d = makeConstantDescriptor (ST_EmptyArray);
        d->value.stringValue = "[]";
    }
    else if (c->True() != nullptr || c->False() != nullptr)
    {
        d = makeConstantDescriptor (ST_Boolean);
        d->value.intValue = c->True() != nullptr ? 1 : 0;
        compiler.emit (KVOpcode::PushInt, { d->value.intValue });
    }
    else if (auto* t = c->MidiNoteName())
    {
        d = makeConstantDescriptor (ST_Integer);
        d->value.intValue = getNoteNumber (t->getSymbol());
        compiler.emit (KVOpcode::PushInt, { d->value.intValue });
    }
    else if (auto* t = c->Identifier())
    {
        d = pushNamedConstant (textOf (t), c->getStart());
    }

    return d;
}

// Constants are inlined: the value is pushed as a literal, and no address of the named symbol is
// used.
SymbolInfo* BSCodeGenerator::pushNamedConstant (const juce::String& name, const antlr4::Token* place)
{
    auto* symbol = scopes.lookup (name);

    // The next test dereferences symbol, so this code depends on reportSemanticError not
    // returning.
    if (symbol == nullptr)
        reportSemanticError ("Identifier is not defined", place);

    if (symbol->kind != SK_Constant)
        reportSemanticError ("Identifier is not a constant", place);

    // A fresh descriptor carries the value, so adjusting it below leaves the declared constant
    // alone.
    auto* d = makeConstantDescriptor (symbol->type);
    d->value = symbol->value;

    switch (symbol->type)
    {
        case ST_Boolean:
            // Only exactly 1 counts as true; other stored integers become 0, both in the
            // descriptor and in the pushed operand.
            d->value.intValue = symbol->value.intValue == 1 ? 1 : 0;
            compiler.emit (KVOpcode::PushInt, { d->value.intValue });
            break;

        case ST_Integer:
            compiler.emit (KVOpcode::PushInt, { symbol->value.intValue });
            break;

        case ST_Double:
            compiler.emitPushDouble (symbol->value.doubleValue);
            break;

        case ST_String:
        case ST_OSCAddress:
            compiler.emitPushString (symbol->value.stringValue);
            break;

        default:
            reportSemanticError ("This type is not allowed for constants", place);
    }

    return d;
}

// Counterpart of visitConstantValue that emits no code, for places that need the value while
// compiling, such as array sizes, parameter ranges and constant declarations.
antlrcpp::Any BSCodeGenerator::visitCompileTimeConstantValue (P::CompileTimeConstantValueContext* c)
{
    const bool negate = c->Minus() != nullptr;
    SymbolInfo* d = nullptr;

    if (auto* t = c->Floating())
    {
        d = makeConstantDescriptor (ST_Double);
        // The literal is parsed without its sign and the minus is applied afterwards.
        d->value.doubleValue = textOf (t).getDoubleValue() * (negate ? -1.0 : 1.0);
    }
    else if (auto* t = c->Integer())
    {
        d = makeConstantDescriptor (ST_Integer);
        const int v = parseIntegerLiteral (textOf (t));
        d->value.intValue = negate ? -v : v;
    }
    else if (auto* t = c->StringConstant())
    {
        d = makeConstantDescriptor (ST_String);
        d->value.stringValue = stripQuotes (unescapeStringLiteral (textOf (t)));
    }
    else if (auto* osc = c->oscAddressConstant())
    {
        d = makeConstantDescriptor (ST_OSCAddress);
        d->value.stringValue = textOf (osc);
    }
    else if (c->True() != nullptr || c->False() != nullptr)
    {
        d = makeConstantDescriptor (ST_Boolean);
        d->value.intValue = c->True() != nullptr ? 1 : 0;
    }
    else if (auto* t = c->MidiNoteName())
    {
        d = makeConstantDescriptor (ST_Integer);
        d->value.intValue = getNoteNumber (t->getSymbol());
    }
    else if (auto* t = c->Identifier())
    {
        const auto name = textOf (t);
        auto* symbol = scopes.lookup (name);

        if (symbol == nullptr)
            reportSemanticError ("Identifier is not defined", c->getStart());

        if (symbol->kind != SK_Constant)
            reportSemanticError ("Identifier is not a constant", c->getStart());

        // These are the types pushNamedConstant can push. They are checked before the descriptor
        // is made, so the copy below only sees supported values.
        if (symbol->type != ST_Boolean && symbol->type != ST_Integer && symbol->type != ST_Double
             && symbol->type != ST_String && symbol->type != ST_OSCAddress)
            reportSemanticError ("This type is not allowed for constants", c->getStart());

        d = makeConstantDescriptor (symbol->type);
        d->value = symbol->value;

        // The sign is applied to the descriptor's copy. With N declared as 5, -N yields -5 while N
        // stays 5.
        if (negate && d->type == ST_Integer)
            d->value.intValue = -d->value.intValue;
        else if (negate && d->type == ST_Double)
            d->value.doubleValue = -d->value.doubleValue;
    }

    return d;
}

antlrcpp::Any BSCodeGenerator::visitConstantInteger (P::ConstantIntegerContext* c)
{
    auto* d = descriptorOf (visitCompileTimeConstantValue (c->compileTimeConstantValue()));

    // Booleans also keep their value in intValue but are refused here, because the type is
    // compared. MIDI note names pass, as they are typed ST_Integer.
    if (d == nullptr || d->type != ST_Integer)
        reportSemanticError ("Integer value expected", c->getStart());

    return d;
}

int BSCodeGenerator::evaluateConstantInteger (P::ConstantIntegerContext* c)
{
    // No null test is needed, since visitConstantInteger has already refused a missing or
    // non-integer descriptor.
    return descriptorOf (visitConstantInteger (c))->value.intValue;
}
