/*
    KVScript: the combined lexer and parser grammar.

    The generated lexer, parser, context classes, visitor and listener (namespace
    AutoGen) are rebuilt from this file on every build; nothing generated is kept
    in the source tree or edited by hand.

    The order of the rules is part of the language:
    - parser rules are numbered 0-138 in the order written here; the compiler's
      visitor, the listener and every context's rule index follow that order;
    - lexer rules are token types 1-149 in the order written here. When two lexer
      rules match the same longest text, the earlier one wins: that is what makes
      keywords beat identifiers and note names, and integers beat floating
      constants.
    Labels on elements give the contexts the fields that the compiler reads.
    No literal appears in a parser rule: every token is declared below, so that no
    implicit token types are created ahead of the lexer rules.
    No rule declares locals or returns: every context holds nothing but pointers
    besides what its base class holds, which is what lets a parse's contexts go with
    its arena undestroyed (PooledRuleContext::leaveToArena).
*/
grammar BrisaneScript;

// Every rule context takes its memory from the parse's arena (PooledRuleContext).
options { contextSuperClass = PooledRuleContext; }

@parser::postinclude {
#include "script/grammar/ParseTokenStream.h"
#include "script/grammar/ParseTreeStore.h"
#include "script/grammar/PooledRuleContext.h"
#include "script/grammar/PooledTerminalNode.h"
#include "script/grammar/RuleExit.h"
#include "script/grammar/WarmPredictionSimulator.h"
#include <type_traits>
}

// The parser's interpreter is always its ParserATNSimulator, and every decision of the
// generated rules asks for it: this hides the base class's getInterpreter, which finds
// it with a dynamic_cast each time.
@parser::members {
template <typename T>
T* getInterpreter() const
{
    static_assert (std::is_same_v<T, antlr4::atn::ParserATNSimulator>, "the parser's interpreter is a ParserATNSimulator");
    return static_cast<T*> (_interpreter);
}

// Every generated rule leaves through "auto onExit = finally (...)": this finds a
// RuleExit (the lambda kept as it is) before the runtime's finally (a std::function).
template <typename Action>
static RuleExit<Action> finally (Action action)
{
    return RuleExit<Action> (std::move (action));
}

/** Predicts with a WarmPredictionSimulator from now on (same predictions and errors,
    fewer allocations), in the prediction mode set so far. A compile's parsers do. */
void useWarmPrediction()
{
    auto* previous = getInterpreter<antlr4::atn::ParserATNSimulator>();
    auto* warm = new WarmPredictionSimulator (this, _atn, _decisionToDFA, _sharedContextCache);
    warm->setPredictionMode (previous->getPredictionMode());
    _interpreter = warm;
    delete previous;
}

protected:
// Entering and leaving a rule, and matching a token, as the runtime's Parser does, with
// these differences: no dynamic_cast of a context's parent (every parent in this parser
// is a rule context); a child goes straight onto its parent's list; the tree's leaves
// take their memory from the parse's arena like its contexts (and go with it: see
// PooledTerminalNode::make); and a context that gets its first child takes the room of
// a list that an earlier context is done with (or room for four children: most have
// one to four), instead of growing its list one child at a time. These are final, so
// that the generated rules call them directly (inlined), not through the table.
// The token stream, when it is a ParseTokenStream: its common answers are read without
// a call through the table. Found when the parser is made (the runtime's constructor
// has set the stream by then) and whenever the stream is set again.
ParseTokenStream* directTokens = dynamic_cast<ParseTokenStream*> (_input);

ParseTokenStream* direct() const noexcept
{
    return directTokens;
}

antlr4::Token* currentToken()
{
    auto* tokens = direct();
    return tokens != nullptr ? tokens->current() : _input->LT (1);
}

size_t currentType()
{
    auto* tokens = direct();
    return tokens != nullptr ? tokens->typeAhead (1) : _input->LA (1);
}

antlr4::Token* previousToken()
{
    auto* tokens = direct();
    return tokens != nullptr ? tokens->previous() : _input->LT (-1);
}

static void makeRoom (antlr4::ParserRuleContext* context)
{
    if (context->children.capacity() == 0)
        ChildListPool::equip (context->children);
}

static void addChildContext (antlr4::ParserRuleContext* parent, antlr4::ParserRuleContext* child)
{
    makeRoom (parent);
    parent->children.push_back (child);
}

void addContextToParseTree() final
{
    if (_ctx->parent != nullptr)
        addChildContext (static_cast<antlr4::ParserRuleContext*> (_ctx->parent), _ctx);
}

// The contexts of the generated rules (and the arena's leaves made without an arena)
// are owned by this store, which hides the runtime's tracker from them; the runtime's
// own error leaves stay with its tracker.
ParseTreeStore _tracker;

// A left-recursive rule's new context gets the one before as its first child.
void pushNewRecursionContext (antlr4::ParserRuleContext* localctx, size_t state, size_t ruleIndex) override
{
    if (_buildParseTrees)
        makeRoom (localctx);

    antlr4::Parser::pushNewRecursionContext (localctx, state, ruleIndex);
}

// A left-recursive rule's context goes into the tree when the rule ends.
void unrollRecursionContexts (antlr4::ParserRuleContext* parentctx) override
{
    if (_buildParseTrees && parentctx != nullptr)
        makeRoom (parentctx);

    antlr4::Parser::unrollRecursionContexts (parentctx);
}

public:
void setTokenStream (antlr4::TokenStream* input) override
{
    antlr4::Parser::setTokenStream (input);
    directTokens = dynamic_cast<ParseTokenStream*> (input);
}

/** Resets as the runtime's Parser does, and deletes the tree made so far. */
void reset() override
{
    antlr4::Parser::reset();
    _tracker.reset();
}

[[gnu::flatten]] void enterRule (antlr4::ParserRuleContext* localctx, size_t state, size_t /*ruleIndex*/) final
{
    setState (state);
    _ctx = localctx;
    _ctx->start = currentToken();

    if (_buildParseTrees)
        addContextToParseTree();

    if (! _parseListeners.empty())
        triggerEnterRuleEvent();
}

// Every context of the generated rules numbers no alternatives (its setAltNumber does
// nothing and cannot be overridden), so this one leaves the call out.
void enterOuterAlt (PooledRuleContext* localctx, size_t altNum)
{
    if (_ctx != localctx)
        enterOuterAlt (static_cast<antlr4::ParserRuleContext*> (localctx), altNum);
}

void enterOuterAlt (antlr4::ParserRuleContext* localctx, size_t altNum) final
{
    localctx->setAltNumber (altNum);

    if (_buildParseTrees && _ctx != localctx)
        if (auto* parent = static_cast<antlr4::ParserRuleContext*> (_ctx->parent))
        {
            parent->removeLastChild();
            addChildContext (parent, localctx);
        }

    _ctx = localctx;
}

public:
// The runtime's exitRule is not virtual: the generated rules find this one first.
[[gnu::flatten]] void exitRule()
{
    _ctx->stop = _matchedEOF ? currentToken() : previousToken();

    if (! _parseListeners.empty())
        triggerExitRuleEvent();

    setState (_ctx->invokingState);
    _ctx = static_cast<antlr4::ParserRuleContext*> (_ctx->parent);
}

// A token of the type asked for is matched here; any other goes to the runtime's match,
// which recovers or throws.
[[gnu::flatten]] antlr4::Token* match (size_t ttype) final
{
    if (currentType() != ttype)
        return antlr4::Parser::match (ttype);

    antlr4::Token* token = currentToken();

    if (ttype == antlr4::Token::EOF)
        _matchedEOF = true;

    _errHandler->reportMatch (this);
    consume();
    return token;
}

[[gnu::flatten]] antlr4::Token* consume() final
{
    antlr4::Token* token = currentToken();

    if (currentType() != antlr4::Token::EOF)
    {
        if (auto* tokens = direct())
            tokens->advance();
        else
            _input->consume();
    }

    if (_buildParseTrees || ! _parseListeners.empty())
    {
        if (_errHandler->inErrorRecoveryMode (this))
        {
            antlr4::tree::ErrorNode* node = createErrorNode (token);
            makeRoom (_ctx);
            _ctx->addChild (node);

            for (auto* listener : _parseListeners)
                listener->visitErrorNode (node);
        }
        else
        {
            auto* node = PooledTerminalNode::make (token, _tracker);
            node->setParent (_ctx);
            makeRoom (_ctx);
            _ctx->children.push_back (node);

            for (auto* listener : _parseListeners)
                listener->visitTerminal (node);
        }
    }

    return token;
}
}

// ---------------------------------------------------------------------------
// Program, declarations and script parameters (rules 0-27)
// ---------------------------------------------------------------------------

program
    : block+ EOF
    ;

block
    : initializationCallback
    | globalDeclarations
    | callbackBlock
    | functionDeclaration
    | pragma
    ;

pragma
    : Pragma StringConstant
    ;

statements
    : ( statement Semicolon? )*
    ;

statement
    : assignment
    | appendment
    | methodCall
    | procedureCall
    | ifStatement
    | selectStatement
    | whileStatement
    | cForStatement
    ;

globalDeclarations
    : declarations
    | typeDeclaration
    ;

typeDeclaration
    : Builtin Identifier Semicolon?
    ;

declarations
    : Var declaration+
    | Const constDeclaration+
    ;

declaration
    : identifierList Colon type optionalArray optionalInitialization? Semicolon?
    | pluginParameterDeclaration Semicolon?
    ;

optionalArray
    : ( LeftSquare constantInteger RightSquare | Array )?
    ;

constDeclaration
    : Identifier Colon type Equals compileTimeConstantValue Semicolon?
    ;

optionalInitialization
    : assign initialValue=expression
    ;

pluginParameterDeclaration
    : parameterIdentifierList Colon parameterType? Parameter optionalParameterValues? optionalInitialization? Array? tooltip?
    ;

parameterType
    : Discrete
    | Subrange
    | Continuous
    ;

// The first alternative also takes two floating bounds and, being listed first,
// always wins: doubleParameterValues is kept only so that the rule numbering and
// the visitor stay as they are.
optionalParameterValues
    : integerParameterRange
    | stringParameterValues
    | doubleParameterValues
    ;

doubleParameterValues
    : Floating DoubleDot Floating
    ;

integerParameterRange
    : low=integerConstantOrMidiNoteName DoubleDot high=integerConstantOrMidiNoteName
    ;

integerConstantOrMidiNoteName
    : constantInteger
    ;

stringParameterValues
    : StringConstant ( Comma StringConstant )*
    | AsNoteNames integerParameterRange
    ;

tooltip
    : Tooltip StringConstant
    ;

identifierList
    : Identifier ( Comma Identifier )*
    ;

oscAddressList
    : oscAddressItem ( Comma oscAddressItem )*
    ;

oscAddressItem
    : StringConstant
    | oscAddressConstant
    ;

oscAddressConstant
    : ( Divide Identifier )+
    ;

widgetIdentifierList
    : Identifier ( Comma Identifier )*
    ;

parameterIdentifier
    : Identifier ( LeftParen StringConstant RightParen )?
    ;

parameterIdentifierList
    : parameterIdentifier ( Comma parameterIdentifier )*
    ;

matchingParameterIdentifierList
    : Identifier ( Comma Identifier )*
    ;

// ---------------------------------------------------------------------------
// Callbacks (rules 28-63)
// ---------------------------------------------------------------------------

callbackBlock
    : On callbackFunction
    ;

callbackFunction
    : midiEventCallback
    | widgetChangeCallback
    | pluginParameterChangeCallback
    | scriptletParameterChangeCallback
    | scriptletEnabledCallback
    | activateCallback
    | deactivateCallback
    | variationCallback
    | songCallback
    | songpartCallback
    | rackspaceCallback
    | generatorRunningCallback
    | generatorEndCycleCallback
    | timerTickCallback
    | oscEventCallback
    | tempoChangedCallback
    | systemEventCallback
    | beatChangedCallback
    | keystrokesCallback
    | timelineCallback
    | deviceStatusChangedCallback
    ;

deviceStatusChangedCallback
    : DeviceStatusChanged LeftParen deviceName Comma deviceConnected Comma deviceReserved RightParen callbackBody
    ;

deviceName
    : formalParameter
    ;

deviceConnected
    : formalParameter
    ;

deviceReserved
    : formalParameter
    ;

timelineCallback
    : Timeline ( LeftParen newBarNumber Comma newBeatNumber ( Comma newTickNumber )? RightParen )? timelineCallbackBody
    ;

timelineCallbackBody
    : EveryBeat? declarations* timelineProlog? timelineEntries+ timelineEpilog? End
    ;

timelineProlog
    : Prolog statements End
    ;

timelineEpilog
    : Epilog statements End
    ;

timelineEntries
    : timelineEntryList statements
    ;

timelineEntryList
    : timelineEntry ( Comma timelineEntry )*
    ;

timelineEntry
    : bar=Integer Colon beat=Integer
    ;

initializationCallback
    : Initialization callbackBody
    ;

keystrokesCallback
    : Keystrokes Matching? keySequence=StringConstant ( Description descriptionText=StringConstant Menu? )? callbackBody
    ;

songCallback
    : Song LeftParen oldSong Comma newSong RightParen callbackBody
    ;

songpartCallback
    : Songpart LeftParen oldSongpart Comma newSongpart RightParen callbackBody
    ;

rackspaceCallback
    : Rackspace LeftParen oldRackspace Comma newRackspace RightParen callbackBody
    ;

variationCallback
    : Variation LeftParen oldVariation Comma newVariation RightParen callbackBody
    ;

widgetChangeCallback
    : WidgetValueChanged LeftParen widgetInfo? newValue RightParen From widgetIdentifierList callbackBody
    ;

widgetInfo
    : widgetArg=newValue Comma indexArg=newValue Comma
    ;

pluginParameterChangeCallback
    : ParameterValueChanged LeftParen parameterNumber Comma parameterValue RightParen From pluginObjectName callbackBody
    ;

scriptletParameterChangeCallback
    : ParameterValueChanged scriptletParameterInfo? Matching matchingParameterIdentifierList callbackBody
    ;

scriptletParameterInfo
    : LeftParen parameterArg=newValue Comma indexArg=newValue RightParen
    ;

scriptletEnabledCallback
    : ScriptletEnabled callbackBody
    ;

midiEventCallback
    : midiEventKind LeftParen midiMessageArg RightParen constrainToRangeOrSequence? ( From midiObjectName )? callbackBody
    ;

activateCallback
    : Activate callbackBody
    ;

deactivateCallback
    : Deactivate callbackBody
    ;

generatorRunningCallback
    : GeneratorRunning LeftParen timeX Comma timeY RightParen From generatorName callbackBody
    ;

generatorEndCycleCallback
    : GeneratorEndCycle LeftParen timeX RightParen From generatorName callbackBody
    ;

timerTickCallback
    : TimerTick LeftParen msCount RightParen callbackBody
    ;

tempoChangedCallback
    : TempoChanged LeftParen newValue RightParen callbackBody
    ;

oscEventCallback
    : OSCMessageReceived LeftParen ( indexArg=newValue Comma )? oscMessageArg RightParen Matching oscAddressList callbackBody
    ;

systemEventCallback
    : SystemEvent ( LeftParen newValue RightParen )? Matching systemEventKind callbackBody
    ;

beatChangedCallback
    : BeatChanged LeftParen newBarNumber Comma newBeatNumber ( Comma newTickNumber )? RightParen Synced? callbackBody
    ;

systemEventKind
    : PlayheadStateChanged
    | TapTempo
    | GigLoaded
    | GlobalTransposeChanged
    ;

// ---------------------------------------------------------------------------
// Callback bodies, MIDI constraints and callback argument roles (rules 64-91)
// ---------------------------------------------------------------------------

callbackBody
    : declarations* statements End
    ;

constrainToRangeOrSequence
    : Matching constrainItem ( Comma constrainItem )*
    ;

// A string is a rig control alias. A constant value may be a string too, so the
// alias alternative comes first: otherwise a string would always be read as a
// single value and no alias could ever be matched.
constrainItem
    : StringConstant
    | single=midiNoteNameOrInteger
    | LeftSquare low=midiNoteNameOrInteger DoubleDot high=midiNoteNameOrInteger RightSquare
    ;

midiNoteNameOrInteger
    : constantInteger
    ;

generatorName
    : Identifier
    ;

timeX
    : formalParameter
    ;

timeY
    : formalParameter
    ;

// Referenced by no rule; it keeps its place so that the rules after it keep
// their numbers.
widgetObjectName
    : Identifier
    ;

newBarNumber
    : formalParameter
    ;

newBeatNumber
    : formalParameter
    ;

newTickNumber
    : formalParameter
    ;

parameterNumber
    : formalParameter
    ;

parameterValue
    : formalParameter
    ;

pluginObjectName
    : Identifier
    ;

oldVariation
    : formalParameter
    ;

newVariation
    : formalParameter
    ;

oldSong
    : formalParameter
    ;

newSong
    : formalParameter
    ;

oldSongpart
    : formalParameter
    ;

newSongpart
    : formalParameter
    ;

oldRackspace
    : formalParameter
    ;

newRackspace
    : formalParameter
    ;

oscMessageArg
    : formalParameter
    ;

newValue
    : formalParameter
    ;

midiMessageArg
    : formalParameter
    ;

msCount
    : formalParameter
    ;

midiObjectName
    : Identifier
    ;

midiEventKind
    : NoteOnEvent
    | NoteOffEvent
    | NoteEvent
    | ControlChangeEvent
    | PitchBendEvent
    | AftertouchEvent
    | ProgramChangeEvent
    | PolytouchEvent
    | MidiEvent
    | SysexEvent
    ;

// ---------------------------------------------------------------------------
// Functions and statements (rules 92-107)
// ---------------------------------------------------------------------------

functionDeclaration
    : internalFunctionDeclaration
    | externalFunctionDeclaration
    ;

internalFunctionDeclaration
    : Function Identifier formalParameterList Autotype? ( Returns type Array? )? deprecated? declarations* statements End
    ;

externalFunctionDeclaration
    : Function Identifier formalParameterList Autotype? ( Returns type Array? )? deprecated? System Semicolon?
    ;

deprecated
    : Deprecated StringConstant
    ;

formalParameterList
    : LeftParen formalParameter anotherFormalParameter RightParen
    | LeftParen RightParen
    ;

formalParameter
    : Var? Identifier Colon ( type | Parameter ) Array?
    ;

anotherFormalParameter
    : Comma formalParameter anotherFormalParameter
    |
    ;

assignment
    : Identifier arrayQualifier assign rhs=expression
    ;

appendment
    : Identifier AppendAssign expression
    ;

ifStatement
    : If booleanExpression thenPart elsifPart* elsePart End
    ;

thenPart
    : Then statements
    ;

elsePart
    : Else statements
    |
    ;

elsifPart
    : Elsif booleanExpression Then statements
    ;

selectStatement
    : Select ( booleanExpression ( Do | Colon ) statements )+ End
    ;

whileStatement
    : While booleanExpression Do statements End
    ;

cForStatement
    : For init=assignment Semicolon booleanExpression Semicolon step=assignment Do statements End
    ;

// ---------------------------------------------------------------------------
// Expressions, calls and types (rules 108-138)
// ---------------------------------------------------------------------------

booleanExpression
    : expression
    ;

assign
    : Equals
    | Assign
    ;

// The alternatives are listed from the tightest binding to the loosest; the
// binary operators are left-associative. Xor binds more loosely than Or.
expression
    : Minus operand=expression
    | Not operand=expression
    | left=expression Hashsign
    | left=expression mult right=expression
    | left=expression add right=expression
    | left=expression bitshift right=expression
    | left=expression In LeftSquare range RightSquare
    | left=expression comparison right=expression
    | left=expression equality right=expression
    | left=expression And right=expression
    | left=expression Or right=expression
    | left=expression Xor right=expression
    | value
    ;

range
    : expression DoubleDot expression
    ;

arrayQualifier
    : LeftSquare expression RightSquare
    |
    ;

comparison
    : LE
    | LT
    | GT
    | GE
    ;

equality
    : EQ
    | NEQ
    ;

// A call comes before a variable: the fast first stage of a compile's parse, which
// cannot see what follows the expression, takes the first alternative that fits the
// tokens it has looked at, and a name followed by a parenthesis is always a call.
value
    : method=methodCall
    | call=functionCall
    | variable=Identifier arrayQualifier
    | quote=Quote Identifier
    | constant=constantValue
    | LeftParen nested=expression RightParen
    | arrayValue
    | conditionalExpression
    | AsNoteNames integerParameterRange
    ;

arrayValue
    : LeftSquare expression ( Comma expression )* RightSquare
    ;

conditionalExpression
    : If condition=booleanExpression Then thenValue=expression Else elseValue=expression End
    ;

constantValue
    : Floating
    | Integer
    | MidiNoteName
    | StringConstant
    | SysexConstant
    | oscAddressConstant
    | True
    | False
    | Identifier
    | emptyArray
    ;

emptyArray
    : LeftSquare RightSquare
    ;

constantInteger
    : compileTimeConstantValue
    ;

compileTimeConstantValue
    : ( Plus | Minus )? Floating
    | ( Plus | Minus )? Integer
    | MidiNoteName
    | StringConstant
    | oscAddressConstant
    | True
    | False
    | ( Plus | Minus )? Identifier
    ;

procedureCall
    : functionCall
    ;

methodCall
    : objectName=Identifier Period methodName=Identifier LeftParen actualParameterList? RightParen
    ;

functionCall
    : regularFunctionCall
    | builtinFunctionCall
    ;

regularFunctionCall
    : Identifier LeftParen actualParameterList? RightParen
    ;

builtinFunctionCall
    : writeFunctionCall
    | sendOSCMessageFunctionCall
    ;

writeFunctionCall
    : Write LeftParen actualParameterList? RightParen
    ;

sendOSCMessageFunctionCall
    : SendOSCMessage oscMessageList optionalSendOSCTo? Synced?
    ;

oscMessageList
    : oscMessage+
    ;

oscMessage
    : LeftBrace expression ( Comma expression )* RightBrace
    ;

optionalSendOSCTo
    : To expression Colon expression
    ;

actualParameterList
    : actualParameter anotherActualParameter
    ;

actualParameter
    : expression
    ;

anotherActualParameter
    : Comma actualParameter anotherActualParameter
    |
    ;

type
    : OSCAddress
    | NoteOnMessage
    | NoteOffMessage
    | NoteMessage
    | PitchBendMessage
    | AfterTouchMessage
    | PolyTouchMessage
    | ControlChangeMessage
    | ProgramChangeMessage
    | MidiMessage
    | SysexMessage
    | Int
    | Float
    | String
    | Boolean
    | Widget
    | Knob
    | Slider
    | Button
    | MidiInBlock
    | MidiOutBlock
    | AudioMixerBlock
    | StreamingFilePlayerBlock
    | PluginBlock
    | ScriptBlock
    | Block
    | MidiInDevice
    | RampGenerator
    | SquareWaveGenerator
    | ADSRGenerator
    | LFOGenerator
    | Generator
    | Array
    | Discrete
    | Subrange
    | Continuous
    | Identifier
    ;

add
    : Plus
    | Minus
    ;

mult
    : Multiply
    | Divide
    | Modulo
    ;

bitshift
    : LeftShift
    | RightShift
    ;

// ---------------------------------------------------------------------------
// Tokens 1-51: declaration, callback, event and system-event keywords.
// A keyword's first letter may be written in either case; the other letters
// exactly as given, except where a letter is written as a two-letter set.
// ---------------------------------------------------------------------------

OSCAddress : 'OSCAddress' ;
Const : [Cc] 'onst' ;
Timeline : [Tt] 'imeline' ;
Var : [Vv] 'ar' ;
AsNoteNames : [Aa] 's' [Nn] 'ote' [Nn] 'ames' ;
Initialization : [Ii] 'nitialization' ;
On : [Oo] 'n' ;
Deprecated : [Dd] 'eprecated' ;
Activate : [Aa] 'ctivate' ;
Deactivate : [Dd] 'eactivate' ;
Variation : [Vv] 'ariation' ;
TimerTick : [Tt] 'imerTick' ;
GeneratorRunning : ( [Tt] 'imePassing' | [Gg] 'eneratorRunning' ) ;
GeneratorEndCycle : [Gg] 'eneratorEndCycle' ;
TempoChanged : [Tt] 'empoChanged' ;
DeviceStatusChanged : [Dd] 'eviceStatusChanged' ;
Rackspace : [Rr] 'ackspace' ;
Song : [Ss] 'ong' ;
Songpart : [Ss] 'ongpart' ;
SystemEvent : [Ss] 'ystemEvent' ;
BeatChanged : [Bb] 'eatChanged' ;
Synced : [Ss] 'ynced' ;
Epilog : [Ee] 'pilog' ;
Prolog : [Pp] 'rolog' ;
EveryBeat : [Ee] 'veryBeat' ;
NoteOnEvent : [Nn] 'oteOnEvent' ;
NoteOffEvent : [Nn] 'oteOffEvent' ;
NoteEvent : [Nn] 'oteEvent' ;
ControlChangeEvent : [Cc] 'ontrolChangeEvent' ;
PitchBendEvent : [Pp] 'itchBendEvent' ;
AftertouchEvent : [Aa] 'fterTouchEvent' ;
ProgramChangeEvent : [Pp] 'rogramChangeEvent' ;
PolytouchEvent : [Pp] 'olyTouchEvent' ;
MidiEvent : [Mm] 'idiEvent' ;
SysexEvent : [Ss] 'ysexEvent' ;
NoteOnMessage : [Nn] 'oteOnMessage' ;
NoteOffMessage : [Nn] 'oteOffMessage' ;
NoteMessage : [Nn] 'oteMessage' ;
PitchBendMessage : [Pp] 'itchBendMessage' ;
AfterTouchMessage : [Aa] 'fterTouchMessage' ;
PolyTouchMessage : [Pp] 'olyTouchMessage' ;
ControlChangeMessage : [Cc] 'ontrolChangeMessage' ;
ProgramChangeMessage : [Pp] 'rogramChangeMessage' ;
MidiMessage : [Mm] 'idiMessage' ;
SysexMessage : [Ss] 'ysex' ( 'Message' | 'Manager' ) ;
Matching : [Mm] 'atching' ;
ScriptletEnabled : [Ss] 'criptlet' [Ee] 'nabled' ;
PlayheadStateChanged : [Pp] 'layhead' [Ss] 'tate' [Cc] 'hanged' ;
TapTempo : [Tt] 'ap' [Tt] 'empo' ;
GigLoaded : [Gg] 'ig' [Ll] 'oaded' ;
GlobalTransposeChanged : [Gg] 'lobal' [Tt] 'ranspose' [Cc] 'hanged' ;

// ---------------------------------------------------------------------------
// Tokens 52-107: type, object, generator and statement keywords, note names.
// ---------------------------------------------------------------------------

In : [Ii] 'n' ;
Int : ( [Ii] 'nt' | [Ii] 'nteger' ) ;
Float : [Dd] 'ouble' ;
String : [Ss] 'tring' ;
Boolean : [Bb] 'oolean' ;
Widget : [Ww] 'idget' ;
Knob : [Kk] 'nob' ;
Slider : [Ss] 'lider' ;
Button : [Bb] 'utton' ;
MidiInBlock : [Mm] 'idiInBlock' ;
MidiOutBlock : [Mm] 'idiOutBlock' ;
AudioMixerBlock : [Aa] 'udioMixerBlock' ;
StreamingFilePlayerBlock : [Ss] 'treamingFilePlayerBlock' ;
PluginBlock : [Pp] 'luginBlock' ;
ScriptBlock : [Ss] 'criptBlock' ;
Block : [Bb] 'lock' ;
MidiInDevice : [Mm] 'idiInDevice' ( 'Alias' )? ;
Keystrokes : [Kk] 'eystroke' 's'? ;
Parameter : [Pp] 'arameter' ;
Pragma : [Pp] 'ragma!' ;
RampGenerator : [Rr] 'amp' ;
SquareWaveGenerator : [Ss] 'quareWave' ;
ADSRGenerator : ( 'adsr' | 'ADSR' ) ;
LFOGenerator : ( 'lfo' | 'LFO' ) ;
Generator : [Gg] 'enerator' ;
Description : [Dd] 'escription' ;
Menu : [Mm] 'enu' ;
Function : [Ff] 'unction' ;
System : [Ss] 'ystem' ;
Builtin : [Bb] 'uiltin' ;
Returns : [Rr] 'eturns' ;
Write : [Ww] 'rite' ;
SendOSCMessage : [Ss] 'endOSCMessage' ;
To : [Tt] 'o' ;
True : [Tt] 'rue' ;
False : [Ff] 'alse' ;
End : [Ee] 'nd' ;
If : [Ii] 'f' ;
Then : [Tt] 'hen' ;
Else : [Ee] 'lse' ;
Elsif : [Ee] 'lsif' ;
While : [Ww] 'hile' ;
Do : [Dd] 'o' ;
For : [Ff] 'or' ;
Autotype : [Aa] 'utotype' ;
From : [Ff] 'rom' ;
Array : [Aa] 'rray' ;
Select : [Ss] 'elect' ;
Tooltip : [Tt] 'ooltip' ;
Discrete : [Dd] 'iscrete' ;
Subrange : [Ss] 'ubrange' ;
Continuous : [Cc] 'ontinuous' ;
ParameterValueChanged : [Pp] 'arameterValueChanged' ;
WidgetValueChanged : [Ww] 'idgetValueChanged' ;
OSCMessageReceived : [Oo] [Ss] [Cc] 'MessageReceived' ;
MidiNoteName : 'A'..'G' [#b]? '-'? '0'..'8' ;

// ---------------------------------------------------------------------------
// Tokens 108-140: operators and punctuation.
// ---------------------------------------------------------------------------

Not : ( '!' | [Nn] 'ot' ) ;
And : ( '&&' | [Aa] 'nd' ) ;
Or : ( '||' | [Oo] 'r' ) ;
Xor : ( '^' | [Xx] 'or' ) ;
LeftShift : '<<' ;
RightShift : '>>' ;
LE : '<=' ;
LT : '<' ;
EQ : '==' ;
NEQ : ( '!=' | '<>' ) ;
GT : '>' ;
GE : '>=' ;
DoubleDot : '..' ;
Quote : '\'' ;
Comma : ',' ;
Colon : ':' ;
Equals : '=' ;
Assign : ':=' ;
AppendAssign : '<--' ;
Period : '.' ;
LeftParen : '(' ;
RightParen : ')' ;
LeftSquare : '[' ;
RightSquare : ']' ;
LeftBrace : '{' ;
RightBrace : '}' ;
Plus : '+' ;
Minus : '-' ;
Multiply : '*' ;
Divide : '/' ;
Modulo : '%' ;
Hashsign : '#' ;
Semicolon : ';' ;

// ---------------------------------------------------------------------------
// Tokens 141-149: include lines, identifiers, constants, comments, white space.
// ---------------------------------------------------------------------------

// Includes are expanded before lexing; a directive left in the text is dropped.
HiddenInclude : [Ii] 'nclude' [ ]* StringConstant -> skip ;
Identifier : [A-Za-z] [0-9A-Z_a-z]* ;
Integer : ( '0x' [0-9A-Fa-f]+ | [0-9]+ ) ;
Floating : [0-9]+ ( '.' [0-9]+ )? ;
StringConstant
    : ( '\u0022' ( ~[\n\r\u0022\\] | '\\' [\u0022\\] )* '\u0022'
      | '<<<' .*? '>>>'
      )
    ;
SysexConstant : '#' [ ]* [Ff] '0' ( [0-7] [0-9A-Fa-f] | [\t\n\r ] )* [Ff] '7' ;
LineComment : '//' ~[\n\r]* -> skip ;
// Block comments nest.
BlockComment : '/*' ( BlockComment | . )*? '*/' -> skip ;
WS : [\t\n\r \u00A0]+ -> skip ;
