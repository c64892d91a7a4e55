DECLARE SUB ShowIt (A$)
DECLARE FUNCTION Area! (R!)
DEF FNSquare(X) = X * X
SUB ShowIt (A$) STATIC
  LOCAL I%
  STATIC Calls&
  PRINT LEFT$(A$, 3); UCASE$(A$)
  Calls& = Calls& + 1
END SUB
FUNCTION Area! (R!)
  Area! = 3.14159 * FNSquare(R!)
  FUNCTION = Area!
END FUNCTION
Result! = Area!(2.5): CALL ShowIt("abc")
A$ = LTRIM$(B$) + EXTRACT$(C$, "x") : REDIM D%(5)
Max% = MAX%(1, 2) : MaxVal& = 1
PRINT FnArea(1), FN
X = 007 + 0.5 + .5 + &H1F + 1E3 + 10
END DEF
