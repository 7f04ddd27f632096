@echo off
::
:: VQN4 Channel driver and router process execution script
::
:: This file was automatically generated on Sat Mar  7 09:05:03 2026
::
:: Do not manually edit this file, changes will not be preserved
:: by the router configuration tool
::

set error=
timer

tc-slip 60 3f8 4 9600 n 8 1 
if errorlevel=1 goto err
call goodtone.bat

tc-pad 61 2f8 3 19200 e 7 1 e13 t2 f64
if errorlevel=1 goto err
call goodtone.bat

tc-pad 70 abc 9 2400 o 8 2 t61 f128
if errorlevel=1 goto err
call goodtone.bat

tc-slip 64 2d0 10 115200 n 8 1 
if errorlevel=1 goto err
call goodtone.bat

srmux \vqn4.cfg
if errorlevel=1 goto err
goto exit

:err
set error=on
call failtone.bat

:exit
