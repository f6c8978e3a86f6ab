# Builds N counter nodes, then times frames: the cost of one frame divided by N.
extends Node

const WARMUP_FRAMES = 30
const MIN_FRAMES = 20
const MIN_USEC = 1000000

var nodes = 1000
var frame = 0
var started_at = 0
var measured = 0
var first = null

func _ready():
	for arg in OS.get_cmdline_args():
		if arg.begins_with("--nodes="):
			nodes = int(arg.substr(8))
	var script = load("res://Counter.gd")
	# The timer runs before the counters in each frame: it is the first child of the root.
	for i in range(nodes):
		var n = Node.new()
		n.set_script(script)
		get_parent().call_deferred("add_child", n)
		if first == null:
			first = n

func _process(_delta):
	frame += 1
	if frame == WARMUP_FRAMES:
		started_at = OS.get_ticks_usec()
		measured = 0
		return
	if frame < WARMUP_FRAMES:
		return
	measured += 1
	var elapsed = OS.get_ticks_usec() - started_at
	if measured >= MIN_FRAMES and elapsed >= MIN_USEC:
		if first.count < measured:
			print("ERROR a node missed frames")
		var ns = 1000.0 * elapsed / (float(measured) * nodes)
		print("RESULT update/%d %f" % [nodes, ns])
		get_tree().quit()
